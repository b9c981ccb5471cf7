# Writes a C++ source that defines one text constant holding a file's bytes.
# Run as: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DHEADER=<include>
#               -DNAMESPACE=<ns> -DNAME=<constant> -P embed_text.cmake
# The text goes in as a raw string literal; the delimiter must not occur in it.
file(READ "${INPUT}" text)
set(delimiter "corvella_text")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter ${delimiter}")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit that file instead.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "const std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";\n\n"
  "}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
