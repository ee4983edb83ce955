// Build-time tool: packs every file of a folder into a generated C++ source holding a
// Brotli-compressed, perfect-hash EmbeddedAssets table.
//
//   nuvik_asset_generator <input folder> <output .cpp> <accessor name>
//
// The output is rewritten only when the folder's content changed, so an unchanged page
// causes no recompilation even though the build runs this tool every time.

#include "lib/assets/generator/packed_file.hpp"
#include "lib/assets/generator/table_layout.hpp"
#include "lib/assets/generator/table_source.hpp"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <input folder> <output .cpp> <accessor name>\n", argv[0]);
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  const std::string accessor = argv[3];
  try {
    auto files = nuvik::assets::generator::read_folder(input);
    const std::string fingerprint = nuvik::assets::generator::fingerprint(files);
    if (nuvik::assets::generator::output_is_current(output, fingerprint)) return 0;
    nuvik::assets::generator::compress_all(files);
    const auto layout = nuvik::assets::generator::lay_out(files);
    nuvik::assets::generator::write_source(output, fingerprint, accessor, files, layout);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "asset generator: %s\n", failure.what());
    return 1;
  }
  return 0;
}
