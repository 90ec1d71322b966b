#pragma once

#include <QtCore/QString>

// Libraries that the program needs only for some tasks (the SOAP runtime with OpenSSL for the
// order server and the core API, libtiff for TIFF pictures, libexif for picture data, Qt Print
// Support for printing).  The host plug-in does not name them as needed libraries, so that a
// start does not load them; their functions bind on their first call.  Every path into one
// of them calls ensure() first.  Where a program links them directly (tests, tools) ensure()
// finds them already loaded.
namespace KpOnDemandLibraries {

enum Group { Soap, Tiff, Exif, Printing };

// Loads the group's libraries once, with their symbols visible to the whole program.  Safe
// from any thread.  False, with the loader's reason in *error, when one cannot be loaded.
bool ensure(Group group, QString* error = nullptr);

} // namespace KpOnDemandLibraries
