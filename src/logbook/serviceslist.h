#pragma once

namespace garvelo {
class DBGrid;
class PictureBox;
} // namespace garvelo

namespace garvelo::logbook {

class LogbookSources;

// The services grid on the third page: the list of services performed, kept in
// "services.gvb" through Data3. Services can be added and edited, never deleted.
DBGrid *createServicesGrid(PictureBox *Picture3, LogbookSources &sources);

} // namespace garvelo::logbook
