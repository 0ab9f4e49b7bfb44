# The linker: lld when the compiler can use it (Debian's package "lld"). The
# test and fuzz programs are large static links of sanitizer-instrumented code,
# and GNU ld spends several seconds on each; lld links them in a fraction of
# that. -DZT_LLD=OFF keeps the compiler's default linker.
option(ZT_LLD "Link with lld when it is installed" ON)
if(ZT_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ZT_HAVE_LLD)
  if(ZT_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
