# Cross build for Debian's armel: 32-bit ARM EABI5 (ARMv5TE), soft float.
#   cmake -S . -B build/armel -G Ninja --toolchain cmake/toolchain-armel.cmake
# (tools/run-armel.sh does this, builds and runs the tests.)
#
# The compilers are Debian's arm-linux-gnueabi cross compilers, which bring
# their own C library and libstdc++ (/usr/arm-linux-gnueabi). Every other
# library the build links comes from the armel packages that tools/setup.sh
# unpacks into .deps/armel. Test programs run under qemu-arm user-mode
# emulation; host programs they start (7z, zip, sox, ...) run natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)
# Debian armel's baseline, said outright: ARMv5TE code, floats in software.
set(CMAKE_C_FLAGS_INIT "-march=armv5te -mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-march=armv5te -mfloat-abi=soft")

get_filename_component(_orbalune_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ORBALUNE_ARMEL_SYSROOT "${_orbalune_root}/.deps/armel" CACHE PATH "Unpacked armel packages")
set(ORBALUNE_ARMEL_LIBC "/usr/arm-linux-gnueabi" CACHE PATH "The cross compiler's C library")
if(NOT EXISTS "${ORBALUNE_ARMEL_SYSROOT}/.unpacked")
  message(FATAL_ERROR "The armel sysroot is missing: run tools/setup.sh first")
endif()

# Libraries, headers and CMake packages only from the armel folders; programs
# (javac, pkg-config, 7z) from the machine.
set(CMAKE_FIND_ROOT_PATH "${ORBALUNE_ARMEL_SYSROOT}" "${ORBALUNE_ARMEL_LIBC}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries the armel libraries themselves need (libGLdispatch behind
# libEGL, libout123 behind libmpg123) are found by the linker here.
set(_armel_libdirs
    "${ORBALUNE_ARMEL_SYSROOT}/usr/lib/arm-linux-gnueabi"
    "${ORBALUNE_ARMEL_SYSROOT}/lib/arm-linux-gnueabi")
set(_armel_link "")
foreach(dir IN LISTS _armel_libdirs)
  string(APPEND _armel_link " -Wl,-rpath-link,${dir}")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_armel_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_armel_link}")

# pkg-config (minizip) reads the armel .pc files and prefixes their paths.
set(ENV{PKG_CONFIG_LIBDIR}
    "${ORBALUNE_ARMEL_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${ORBALUNE_ARMEL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ORBALUNE_ARMEL_SYSROOT}")

# JNI: the headers are the JDK's own (jni.h and jni_md.h are the same for
# every Linux target); libjvm and libjawt are the armel ones, linked by the
# JVM test programs, which this target builds but does not run.
if(DEFINED ENV{JAVA_HOME})
  set(_host_jdk "$ENV{JAVA_HOME}")
else()
  file(GLOB _host_jdk "/usr/lib/jvm/java-17-openjdk-*")
  list(GET _host_jdk 0 _host_jdk)
endif()
set(_armel_jdk "${ORBALUNE_ARMEL_SYSROOT}/usr/lib/jvm/java-17-openjdk-armel")
set(JAVA_INCLUDE_PATH "${_host_jdk}/include" CACHE PATH "")
set(JAVA_INCLUDE_PATH2 "${_host_jdk}/include/linux" CACHE PATH "")
set(JAVA_AWT_INCLUDE_PATH "${_host_jdk}/include" CACHE PATH "")
set(JAVA_JVM_LIBRARY "${_armel_jdk}/lib/server/libjvm.so" CACHE FILEPATH "")
set(JAVA_AWT_LIBRARY "${_armel_jdk}/lib/libjawt.so" CACHE FILEPATH "")

# What `file` and `readelf` must show of liborbalune.so (tests/elf): 32-bit
# ARM EABI5, the soft-float calling convention, ARMv5TE code and no
# floating-point unit assumed (no FP architecture, no VFP argument passing).
set(ORBALUNE_ELF_FILE "ELF 32-bit LSB shared object, ARM, EABI5" CACHE STRING "")
set(ORBALUNE_ELF_HEADER "Version5 EABI, soft-float ABI" CACHE STRING "")
set(ORBALUNE_ELF_ATTRIBUTES "Tag_CPU_arch: v5TE" CACHE STRING "")
set(ORBALUNE_ELF_REFUSED_ATTRIBUTES "Tag_FP_arch|Tag_ABI_VFP_args|Tag_Advanced_SIMD_arch" CACHE STRING "")

# Test programs run under user-mode emulation, with the cross C library as
# the root of the program's own library paths, the armel libraries on the
# emulated loader's path (a run path would not reach libz behind libminizip)
# and the armel iconv modules. Host programs a test starts run natively;
# their loader skips the 32-bit libraries of that path.
find_program(ORBALUNE_QEMU_ARM qemu-arm REQUIRED)
string(REPLACE ";" ":" _armel_ld_path "${_armel_libdirs}")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${ORBALUNE_QEMU_ARM};-L;${ORBALUNE_ARMEL_LIBC};-E;LD_LIBRARY_PATH=${_armel_ld_path}"
    "-E;GCONV_PATH=${ORBALUNE_ARMEL_SYSROOT}/gconv")
