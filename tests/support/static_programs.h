// Whether the programs under test are linked statically (the musl build), so that the dynamic
// loader never runs and nothing preloaded (LD_PRELOAD) reaches them. A test that makes the C
// library fail on cue through a preloaded library skips then, naming the reason.
#pragma once

namespace testsupport {

#ifdef QOB_STATIC_PROGRAMS
inline constexpr bool kStaticPrograms = true;
#else
inline constexpr bool kStaticPrograms = false;
#endif

inline constexpr const char* kNothingPreloaded =
    "statically linked programs load no library, so none can be preloaded: a build linked "
    "dynamically runs this test";

}  // namespace testsupport
