// SPDX-License-Identifier: MIT
// A header found beside its includer only.
#ifndef KELVARA_TESTS_LAYERS_NO_FOLDER_PROBE_H_
#define KELVARA_TESTS_LAYERS_NO_FOLDER_PROBE_H_

inline int NoFolderValue() { return 0; }

#endif  // KELVARA_TESTS_LAYERS_NO_FOLDER_PROBE_H_
