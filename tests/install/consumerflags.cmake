# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Sets consumer_flags, the cmake arguments an outside project needs to build against this
# build's installation, and sanitizer_flags, the compiler flags among them: a library
# built with the sanitizers (-DSANITIZE or -DSANITIZE_THREAD) needs their runtime in the
# program too.
set(consumer_flags "")
set(sanitizer_flags "")
if(SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined)
elseif(SANITIZE_THREAD)
    set(sanitizer_flags -fsanitize=thread)
endif()
if(sanitizer_flags)
    set(consumer_flags -DCMAKE_CXX_FLAGS=${sanitizer_flags} -DCMAKE_EXE_LINKER_FLAGS=${sanitizer_flags})
endif()
