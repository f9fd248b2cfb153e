// The artwork lives in this library's resources (see CMakeLists.txt); it has no code.
namespace garvelo::art {
int linked = 0;
}
