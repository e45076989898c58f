# cmake -DFILES="a;b" -DOUT=embedded_data.cpp -P embed_data.cmake
#
# Writes the files as byte arrays, with their names, for the page's
# platform to hold as its data set.
cmake_minimum_required(VERSION 3.25)
set(body "// Made by web/embed_data.cmake from the data files the page holds.\n")
string(APPEND body "#include <cstddef>\n\nnamespace misadose::web {\n\n")
set(table "")
set(i 0)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
         bytes "${bytes}")
  string(APPEND body "static const unsigned char kFile${i}[] = {\n${bytes}0};\n\n")
  string(APPEND table "    {\"${name}\", kFile${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "struct EmbeddedFile {\n  const char* name;\n  const unsigned char* bytes;\n  std::size_t size;\n};\n\n")
string(APPEND body "extern const EmbeddedFile kEmbeddedFiles[];\nextern const int kEmbeddedFileCount;\n")
string(APPEND body "const EmbeddedFile kEmbeddedFiles[] = {\n${table}};\nconst int kEmbeddedFileCount = ${i};\n\n")
string(APPEND body "}  // namespace misadose::web\n")
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
