// Writes the Encoding Standard's index tables as C++ source. ICU's converters supply the bulk of
// every table; the entries where the web's indexes depart from ICU's mappings are listed here.
// Usage: index_generator <output.cpp>

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::uint32_t pointer;
  char32_t code_point;  // 0: the pointer has no code point
};

// Single-byte tables, in the order the decoder expects (see indexes.hpp).
const char* const kSingleByteConverters[] = {
    "ibm866",       "iso-8859-2",   "iso-8859-3",   "iso-8859-4",   "iso-8859-5",
    "iso-8859-6",   "iso-8859-7",   "iso-8859-8",   "iso-8859-8",   "iso-8859-10",
    "iso-8859-13",  "iso-8859-14",  "iso-8859-15",  "iso-8859-16",  "koi8-r",
    "koi8-u",       "macintosh",    "windows-874",  "windows-1250", "windows-1251",
    "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256",
    "windows-1257", "windows-1258", "x-mac-cyrillic",
};

// ICU has no ISO-8859-16; it is Latin-1 with these bytes changed.
const Entry kIso885916FromLatin1[] = {
    {0xa1, 0x104}, {0xa2, 0x105}, {0xa3, 0x141}, {0xa4, 0x20ac}, {0xa5, 0x201e}, {0xa6, 0x160},
    {0xa8, 0x161}, {0xaa, 0x218}, {0xac, 0x179}, {0xae, 0x17a}, {0xaf, 0x17b}, {0xb2, 0x10c},
    {0xb3, 0x142}, {0xb4, 0x17d}, {0xb5, 0x201d}, {0xb8, 0x17e}, {0xb9, 0x10d}, {0xba, 0x219},
    {0xbc, 0x152}, {0xbd, 0x153}, {0xbe, 0x178}, {0xbf, 0x17c}, {0xc3, 0x102}, {0xc5, 0x106},
    {0xd0, 0x110}, {0xd1, 0x143}, {0xd5, 0x150}, {0xd7, 0x15a}, {0xd8, 0x170}, {0xdd, 0x118},
    {0xde, 0x21a}, {0xe3, 0x103}, {0xe5, 0x107}, {0xf0, 0x111}, {0xf1, 0x144}, {0xf5, 0x151},
    {0xf7, 0x15b}, {0xf8, 0x171}, {0xfd, 0x119}, {0xfe, 0x21b},
};

const std::map<std::string, std::vector<Entry>> kSingleByteCorrections = {
    {"koi8-u", {{0xae, 0x45e}, {0xbe, 0x40e}}},
    {"windows-1253", {{0xaa, 0}}},
    {"windows-1255", {{0xca, 0x5ba}}},
};

// GB18030-2022's vertical forms and CJK additions moved out of the private use area, and 0xA3A0
// reads as the ideographic space.
const Entry kGb18030Corrections[] = {
    {6555, 0x3000}, {7182, 0xfe10}, {7183, 0xfe12}, {7184, 0xfe11}, {7185, 0xfe13}, {7186, 0xfe14},
    {7187, 0xfe15}, {7188, 0xfe16}, {7201, 0xfe17}, {7202, 0xfe18}, {7208, 0xfe19}, {23775, 0x9fb4},
    {23783, 0x9fb5}, {23788, 0x9fb6}, {23789, 0x9fb7}, {23795, 0x9fb8}, {23812, 0x9fb9},
    {23829, 0x9fba}, {23845, 0x9fbb},
};

// HKSCS-2008 entries that ICU's Big5-HKSCS converter lacks or maps to private use.
const Entry kBig5Corrections[] = {
    {1008, 0x9f97}, {1016, 0x9f96}, {1099, 0x31c0}, {1100, 0x31c1}, {1101, 0x31c2}, {1102, 0x31c3},
    {1103, 0x31c4}, {1105, 0x31c5}, {1108, 0x31c6}, {1109, 0x31c7}, {1112, 0x31c8}, {1114, 0x31c9},
    {1115, 0x31ca}, {1116, 0x31cb}, {1117, 0x31cc}, {1119, 0x31cd}, {1120, 0x31ce}, {1170, 0x23da},
    {1171, 0x23db}, {1730, 0x9fa6}, {1772, 0x9fa7}, {1779, 0x9fa8}, {1812, 0x9fa9}, {1814, 0x9faa},
    {1816, 0x9fab}, {1821, 0x9fac}, {1844, 0x9fad}, {1845, 0x9fae}, {1847, 0x9faf}, {1866, 0x9fb2},
    {1892, 0x9fb3}, {2082, 0x7bb8}, {2088, 0x7c06}, {2103, 0x7cce}, {2114, 0x7dd2}, {2123, 0x7e1d},
    {2148, 0x8005}, {2151, 0x8028}, {2221, 0x83c1}, {2239, 0x84a8}, {2244, 0x840f}, {2303, 0x89a6},
    {2304, 0x89a9}, {2354, 0x8d77}, {2400, 0x90fd}, {2413, 0x92b9}, {2477, 0x975c}, {2498, 0x97ff},
    {2605, 0x9f16}, {2673, 0x8503}, {2746, 0x5159}, {2747, 0x515b}, {2748, 0x515d}, {2749, 0x515e},
    {2771, 0x936e}, {2780, 0x7479}, {2990, 0x6d67}, {3087, 0x799b}, {3259, 0x9097}, {3301, 0x975d},
    {3436, 0x701e}, {3451, 0x5b28}, {4136, 0x7201}, {4138, 0x77d7}, {4141, 0x7e87}, {4182, 0x99d6},
    {4206, 0x91d4}, {4220, 0x60de}, {4230, 0x6fb6}, {4241, 0x8f36}, {4258, 0x4fbb}, {4273, 0x71df},
    {4279, 0x9104}, {4282, 0x9df0}, {4294, 0x83cf}, {4329, 0x5c10}, {4330, 0x79e3}, {4349, 0x5a67},
    {4419, 0x8f0b}, {4422, 0x7b51}, {4494, 0x62d0}, {4624, 0x6062}, {4694, 0x75f9}, {4708, 0x6c4a},
    {4742, 0x9b2e}, {4748, 0x9f17}, {4815, 0x50ed}, {4828, 0x5f0c}, {4902, 0x880f}, {4922, 0x62ce},
    {4982, 0x7468}, {4992, 0x7162}, {4997, 0x7250}, {5432, 0x2400}, {5433, 0x2401}, {5434, 0x2402},
    {5435, 0x2403}, {5436, 0x2404}, {5437, 0x2405}, {5438, 0x2406}, {5439, 0x2407}, {5440, 0x2408},
    {5441, 0x2409}, {5442, 0x240a}, {5443, 0x240b}, {5444, 0x240c}, {5445, 0x240d}, {5446, 0x240e},
    {5447, 0x240f}, {5448, 0x2410}, {5449, 0x2411}, {5450, 0x2412}, {5451, 0x2413}, {5452, 0x2414},
    {5453, 0x2415}, {5454, 0x2416}, {5455, 0x2417}, {5456, 0x2418}, {5457, 0x2419}, {5458, 0x241a},
    {5459, 0x241b}, {5460, 0x241c}, {5461, 0x241d}, {5462, 0x241e}, {5463, 0x241f}, {5464, 0x2421},
    {10942, 0x5ef4}, {10946, 0x65e0}, {10948, 0x7676}, {10950, 0x96b6}, {10957, 0x3003},
    {10958, 0x4edd}, {11204, 0x31cf}, {11210, 0x9fb0}, {11212, 0x9fb1}, {19028, 0x5029},
    {19035, 0x507d}, {19088, 0x5305}, {19096, 0x5344}, {19112, 0x537f}, {19162, 0x5605},
    {19240, 0x5a77}, {19299, 0x5e75}, {19305, 0x5ed0}, {19326, 0x5f58}, {19355, 0x60a4},
    {19398, 0x6490}, {19439, 0x6674}, {19454, 0x675e}, {19553, 0x6c9c}, {19554, 0x6e1d},
    {19557, 0x6e2f}, {19611, 0x716e}, {19643, 0x732a}, {19672, 0x745c}, {19697, 0x74e9},
    {19748, 0x7809},
};

// JIS X 0212 roman numerals and a symbol that the web's index leaves out.
const std::uint32_t kJis0212Removed[] = {7708, 7709, 7710, 7711, 7712, 7713, 7714, 7715, 7716, 7717, 7718,
                                         7719, 7720, 7721, 7722, 7723, 7724, 7725, 7726, 7727, 7730};

bool is_private_use(char32_t c) { return c >= 0xe000 && c <= 0xf8ff; }

class Converter {
 public:
  explicit Converter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
      std::cerr << "index_generator: ICU has no converter " << name << '\n';
      std::exit(1);
    }
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  ~Converter() { ucnv_close(converter_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The one code point `bytes` decode to, or 0 when they are unmapped or give more than one.
  char32_t decode(const std::vector<std::uint8_t>& bytes) {
    ucnv_reset(converter_);
    UChar units[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter_, units, 8, reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) || length == 0) return 0;
    int32_t offset = 0;
    UChar32 code_point = 0;
    U16_NEXT(units, offset, length, code_point);
    if (offset != length) return 0;
    return static_cast<char32_t>(code_point);
  }

 private:
  UConverter* converter_ = nullptr;
};

using Table = std::vector<char32_t>;

void apply(Table& table, const Entry* begin, const Entry* end, std::uint32_t base = 0) {
  for (const Entry* entry = begin; entry != end; ++entry) table[entry->pointer - base] = entry->code_point;
}

void drop_private_use(Table& table) {
  for (char32_t& c : table) c = is_private_use(c) ? 0 : c;
}

std::uint8_t byte(std::size_t value) { return static_cast<std::uint8_t>(value); }

Table double_byte_table(const char* converter_name, std::size_t size,
                        const std::function<std::vector<std::uint8_t>(std::size_t)>& bytes_of) {
  Converter converter(converter_name);
  Table table(size);
  for (std::size_t pointer = 0; pointer < size; ++pointer) table[pointer] = converter.decode(bytes_of(pointer));
  return table;
}

void write_values(std::ostream& out, const Table& values, const char* indent) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i % 16 == 0 ? "\n" : " ") << (i % 16 == 0 ? indent : "") << "0x" << std::hex
        << static_cast<std::uint32_t>(values[i]) << std::dec << ',';
  }
  out << '\n';
}

void write_array(std::ostream& out, const char* type, const char* name, const Table& values) {
  out << "const std::array<" << type << ", " << values.size() << "> " << name << "{{";
  write_values(out, values, "    ");
  out << "}};\n\n";
}

Table single_byte_table(const std::string& encoding) {
  Table table(128);
  if (encoding == "iso-8859-16") {
    for (std::size_t i = 0; i < 128; ++i) table[i] = static_cast<char32_t>(0x80 + i);
    apply(table, std::begin(kIso885916FromLatin1), std::end(kIso885916FromLatin1), 0x80);
    return table;
  }
  Converter converter(encoding.c_str());
  for (std::size_t i = 0; i < 128; ++i) table[i] = converter.decode({byte(0x80 + i)});
  // Windows' Thai page fills its gaps with private use; macintosh keeps the Apple logo at 0xF0.
  if (encoding == "windows-874") drop_private_use(table);
  if (const auto found = kSingleByteCorrections.find(encoding); found != kSingleByteCorrections.end()) {
    apply(table, found->second.data(), found->second.data() + found->second.size(), 0x80);
  }
  return table;
}

// Four-byte gb18030 sequences of the BMP (pointers 0 to 39419), folded into runs. False when ICU
// leaves one unmapped.
bool write_gb18030_ranges(std::ostream& out) {
  Converter converter("gb18030");
  out << "namespace {\nconstexpr Gb18030Range kGb18030RangeTable[] = {\n";
  char32_t expected = 0;
  for (std::uint32_t p = 0; p < 39420; ++p) {
    const char32_t c = converter.decode(
        {byte(0x81 + p / 12600), byte(0x30 + p / 1260 % 10), byte(0x81 + p / 10 % 126), byte(0x30 + p % 10)});
    if (c == 0) {
      std::cerr << "index_generator: gb18030 four-byte pointer " << p << " is unmapped\n";
      return false;
    }
    if (p == 0 || c != expected) {
      out << "    {" << p << ", 0x" << std::hex << static_cast<std::uint32_t>(c) << std::dec << "},\n";
    }
    expected = c + 1;
  }
  out << "};\n}  // namespace\n\nconst std::span<const Gb18030Range> kGb18030Ranges{kGb18030RangeTable};\n\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: index_generator <output.cpp>\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "// Generated by index_generator from ICU's converters. Do not edit.\n"
         "#include \"lib/net/encoding/indexes.hpp\"\n\n"
         "namespace nuvik::net::encoding::index {\n\n";

  out << "const std::array<SingleByte, kSingleByteCount> kSingleByte{{";
  for (const char* name : kSingleByteConverters) {
    out << "\n    {{  // " << name;
    write_values(out, single_byte_table(name), "        ");
    out << "    }},";
  }
  out << "\n}};\n\n";

  // gb18030: lead 0x81-0xFE, trail 0x40-0x7E and 0x80-0xFE.
  Table gb18030 = double_byte_table("gb18030", 23940, [](std::size_t p) {
    const std::size_t trail = p % 190;
    return std::vector<std::uint8_t>{byte(p / 190 + 0x81), byte(trail + (trail < 0x3f ? 0x40 : 0x41))};
  });
  apply(gb18030, std::begin(kGb18030Corrections), std::end(kGb18030Corrections));
  write_array(out, "char16_t", "kGb18030", gb18030);
  if (!write_gb18030_ranges(out)) return 1;

  // Big5: lead 0x81-0xFE, trail 0x40-0x7E and 0xA1-0xFE, as HKSCS.
  Table big5 = double_byte_table("ibm-1375_P100-2008", 19782, [](std::size_t p) {
    const std::size_t trail = p % 157;
    return std::vector<std::uint8_t>{byte(p / 157 + 0x81), byte(trail + (trail < 0x3f ? 0x40 : 0x62))};
  });
  drop_private_use(big5);
  apply(big5, std::begin(kBig5Corrections), std::end(kBig5Corrections));
  write_array(out, "char32_t", "kBig5", big5);

  // JIS X 0208 with the NEC and IBM rows, read through Shift_JIS, which reaches every pointer.
  // Pointers 8836 to 10715 are the Shift_JIS decoder's private use range, not part of the index.
  Table jis0208 = double_byte_table("ibm-943_P15A-2003", 11280, [](std::size_t p) {
    const std::size_t lead = p / 188;
    const std::size_t trail = p % 188;
    return std::vector<std::uint8_t>{byte(lead + (lead < 0x1f ? 0x81 : 0xc1)),
                                     byte(trail + (trail < 0x3f ? 0x40 : 0x41))};
  });
  for (std::size_t p = 8836; p <= 10715; ++p) jis0208[p] = 0;
  write_array(out, "char16_t", "kJis0208", jis0208);

  Table jis0212 = double_byte_table("EUC-JP", 94 * 94, [](std::size_t p) {
    return std::vector<std::uint8_t>{0x8f, byte(p / 94 + 0xa1), byte(p % 94 + 0xa1)};
  });
  for (std::uint32_t p : kJis0212Removed) jis0212[p] = 0;
  write_array(out, "char16_t", "kJis0212", jis0212);

  // EUC-KR as Windows' Unified Hangul Code: lead 0x81-0xFE, trail 0x41-0xFE.
  Table euc_kr = double_byte_table("windows-949", 23750, [](std::size_t p) {
    return std::vector<std::uint8_t>{byte(p / 190 + 0x81), byte(p % 190 + 0x41)};
  });
  drop_private_use(euc_kr);
  write_array(out, "char16_t", "kEucKr", euc_kr);

  out << "}  // namespace nuvik::net::encoding::index\n";
  return out.good() ? 0 : 1;
}
