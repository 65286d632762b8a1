// resource_ids.h: the numbers of the Windows program's resources, shared by its .rc file and the
// code that loads them.
#pragma once

// windres reads this header too, so it holds only #defines.

// The program's icon, the first one in the file, which Explorer and the task bar show.
#define QUILLBROOK_ICON 1
// The manifest that selects the common controls version 6.
#define QUILLBROOK_MANIFEST 1

// BITMAP<n> of the assets is the bitmap resource QUILLBROOK_BITMAP_BASE + n.
#define QUILLBROOK_BITMAP_BASE 100
// The status picture of flash state s (STREAM<s>.gif) is RCDATA QUILLBROOK_STREAM_BASE + s.
#define QUILLBROOK_STREAM_BASE 300
