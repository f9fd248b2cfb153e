#pragma once

#include <QString>

#include <stdexcept>

namespace garvelo {

// Run-time error numbers the program and its handlers test or show.
namespace Err {
inline constexpr int ObjectNotSet = 91;          // an object used before it was set, as a source without a record set
inline constexpr int ReservedError = 3000;       // anything the engine reports without a number of its own
inline constexpr int UpdateWithoutAddNew = 3020; // Update or CancelUpdate without AddNew or Edit
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateValue = 3022;      // a unique index refused the value
inline constexpr int FileNotFound = 3024;
inline constexpr int DiskFull = 3026;
inline constexpr int ReadOnly = 3027;            // the database or the object is read-only
inline constexpr int DiskOrNetworkError = 3043;
inline constexpr int InvalidPath = 3044;        // no such folder, or a name the file system refuses
inline constexpr int CorruptDatabase = 3049;
inline constexpr int CannotOpenOrLocked = 3051;
inline constexpr int EmptyKey = 3058;            // an index that takes no empty value got one
inline constexpr int TableNotFound = 3078;
inline constexpr int TextTooLong = 3163;
inline constexpr int RecordDeleted = 3167;
inline constexpr int DatabaseExists = 3204;
inline constexpr int NotUpdatable = 3251;        // operation not supported for this kind of record set
inline constexpr int ItemNotFound = 3265;        // no field of that name
inline constexpr int UnrecognizedFormat = 3343;
inline constexpr int NumericOverflow = 3349;
inline constexpr int TypeMismatch = 3421;        // the value does not convert to the column's type
inline constexpr int DialogCancelled = 32755;
} // namespace Err

// A run-time error: a number the handlers test and a sentence a user can read.
class RuntimeError : public std::runtime_error
{
public:
    RuntimeError(int number, const QString &description, const QString &detail = QString(),
                 const QString &field = QString());

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    // For developers: the engine's own text and the statement it refused, when there is one.
    const QString &detail() const noexcept { return m_detail; }
    // The column the engine named as refusing the value (a constraint's column), or empty.
    const QString &field() const noexcept { return m_field; }

private:
    int m_number;
    QString m_description;
    QString m_detail;
    QString m_field;
};

// Runs one statement of a handler that goes on after any error: a run-time error is
// swallowed and reported back as its number (0 when the statement succeeded).
template<typename F>
int resumeNext(F &&statement)
{
    try {
        statement();
        return 0;
    } catch (const RuntimeError &e) {
        return e.number();
    }
}

} // namespace garvelo
