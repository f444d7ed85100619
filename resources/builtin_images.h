// SPDX-License-Identifier: MIT
// Kelvara's built-in images: the truss schematic and the program icon, compiled
// into the kelvara_resources library as a Qt resource so that the dialog
// and the preview program show them without any file beside them.
//
// Resource paths:
//   ":/kelvara/bitmap103.png"  the truss schematic, 88 x 62 pixels, 16 colours
//   ":/kelvara/kelvara.png"    the program icon, 256 x 256 pixels
//   ":/kelvara/kelvara.svg"    the program icon as a drawing, any size
//
// The button images of the dialog are not built in: they are files in the
// uir folder, loaded at start-up.
//
// On Windows the images are resources of each program instead, which the
// system finds by number: the schematic is bitmap 103 (builtin_images.rc),
// the program icon is icon 1 of the resources every Kelvara program carries
// (app/windows/kelvara.rc.in). InitBuiltinImages then has nothing to do.

#ifndef KELVARA_RESOURCES_BUILTIN_IMAGES_H_
#define KELVARA_RESOURCES_BUILTIN_IMAGES_H_

namespace kelvara {

// Registers the built-in images with Qt's resource system. The library is
// static, so a program that reads the resources by path only may otherwise be
// linked without them; calling this once (before the first image is loaded)
// makes sure they are there. Calling it more than once does no harm.
void InitBuiltinImages();

}  // namespace kelvara

#endif  // KELVARA_RESOURCES_BUILTIN_IMAGES_H_
