# Writes OUT, a C++ source defining `std::string_view kx::FUNCTION()` that
# returns the bytes of the file IN, declared in HEADER.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
set(body "// Generated from ${NAME} at build time; do not edit.\n#include \"${HEADER}\"\n\nnamespace kx {\nnamespace {\n")
string(APPEND body "const unsigned char bytes[] = {\n${bytes}0};\n}  // namespace\n\n")
string(APPEND body "std::string_view ${FUNCTION}() {\n")
string(APPEND body "  return std::string_view(reinterpret_cast<const char*>(bytes), ${size});\n}\n\n}  // namespace kx\n")
file(WRITE "${OUT}.new" "${body}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
