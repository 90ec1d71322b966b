#ifndef KPDISCSPACE_H
#define KPDISCSPACE_H

namespace KpDiscSpace {

// A volume with fewer free bytes than this has no room for the program's own work in its data
// folder (a product's order files, the product list): the disc counts as full.
constexpr double leastFreeBytesForWork = 10000000.0;

} // namespace KpDiscSpace

#endif // KPDISCSPACE_H
