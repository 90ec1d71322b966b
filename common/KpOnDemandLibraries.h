#pragma once

#include <QtCore/QString>

#include <functional>

// Libraries that the program needs only for some tasks (the SOAP runtime with OpenSSL for the
// order server and the core API, libtiff for TIFF pictures, libexif for picture data, Qt Print
// Support for printing, Qt Network for downloads and address checks).  The host plug-in does not name them as needed libraries, so that a
// start does not load them; their functions bind on their first call.  Every path into one
// of them calls ensure() first.  Where a program links them directly (tests, tools) ensure()
// finds them already loaded.
namespace KpOnDemandLibraries {

enum Group { Soap, Tiff, Exif, Printing, Network };

// Loads the group's libraries once, with their symbols visible to the whole program.  Safe
// from any thread.  False, with the loader's reason in *error, when one cannot be loaded.
bool ensure(Group group, QString* error = nullptr);

// Runs call once the group's libraries are there: at once when they are loaded already (also
// when the program links them), else right after the ensure() that loads them, in the order
// the calls were given.  For settings that live in such a library and must not load it.
void whenLoaded(Group group, std::function<void()> call);

// After the program loaded a library of its own that may bring a group's libraries with it (a
// product plug-in, the theme page's web view): runs the calls waiting for such a group.
void noticeLoaded();

} // namespace KpOnDemandLibraries
