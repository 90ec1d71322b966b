#ifndef KPOWNRESOURCENOTSAVED_H
#define KPOWNRESOURCENOTSAVED_H

namespace fun_040904 {

// Tells the customer in one box that a page template, frame, filter or colour made of the
// product could not be saved as an own resource (a full disc, or a folder that cannot be
// written), and what to do: the product itself is not touched.
void tellOwnResourceNotSaved();

} // namespace fun_040904

#endif // KPOWNRESOURCENOTSAVED_H
