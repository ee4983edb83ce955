// Node's URL as a second oracle: the conformance inputs and many mutations of them must parse
// to the same href (or fail) in both. Skipped where no node binary is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lib/net/url.hpp"
#include "url_test_data.hpp"

namespace nuvik::net {
namespace {

// A missing base differs from an empty one: it reaches Node as JSON null and parse_url as a null
// pointer.
struct Case {
  std::string input;
  std::optional<std::string> base;
};

// Characters that steer the parser, plus a few non-ASCII ones.
const std::vector<std::string> kAlphabet = {"/",  "\\", ":", "@", "?", "#", "%", "%2e", ".", "..", "[",  "]",
                                            "0",  "1",  "9", "x", "X", "a", "Z", " ",   "|", "^",  "\t", "\xC3\xA9",
                                            "%41", "0x", "::", "C:", "//", "\xE2\x80\x8B"};

// UTF-8 continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 for them alone. In
// "\xC3\xA9" the first byte gives 0xC0, a boundary, and the second gives 0x80, which is none. The
// end of the text counts as a boundary, which stops the loops that search forward.
bool is_boundary(const std::string& text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t pick_boundary(const std::string& text, std::mt19937& random) {
  // The range includes text.size(), so an insertion can append, and an empty text gives position
  // 0.
  std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
  while (!is_boundary(text, at)) ++at;
  return at;
}

// Makes one to three edits, each an insertion, a deletion or a replacement of one whole code
// point. Working on code point boundaries keeps the text valid UTF-8, without which cases.dump()
// would throw.
std::string mutate(std::string text, std::mt19937& random) {
  const int edits = std::uniform_int_distribution<int>(1, 3)(random);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = pick_boundary(text, random);
    const std::string& piece = kAlphabet[std::uniform_int_distribution<std::size_t>(0, kAlphabet.size() - 1)(random)];
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        text.insert(at, piece);
        break;
      case 1: {
        // The end moves past all bytes of the character at this position: for a two-byte character
        // it is at + 2. With at == text.size() there is no character, and the check below makes
        // the edit do nothing.
        std::size_t end = at + 1;
        while (!is_boundary(text, end)) ++end;
        if (at < text.size()) text.erase(at, end - at);
        break;
      }
      default: {
        std::size_t end = at + 1;
        while (!is_boundary(text, end)) ++end;
        // Without the size check, a replacement at the end of the text would append the piece.
        if (at < text.size()) text.replace(at, end - at, piece);
        break;
      }
    }
  }
  return text;
}

// Puts the conformance inputs first and then eight mutations of each, so the corpus is nine times
// the number of seeds. Only the input is mutated; the base is kept as the data gives it.
std::vector<Case> build_corpus() {
  std::vector<Case> corpus;
  for (const nlohmann::json& entry : testing::load_test_data("urltestdata.json")) {
    if (!entry.is_object()) continue;
    Case seed{entry["input"].get<std::string>(), std::nullopt};
    if (!entry["base"].is_null()) seed.base = entry["base"].get<std::string>();
    corpus.push_back(seed);
  }
  // The fixed seed gives the same corpus on each run with the same standard library, so a reported
  // difference can be reproduced.
  std::mt19937 random(20240601);
  // The count is taken before the corpus grows; otherwise the loop would also mutate the mutations
  // and never reach an end.
  const std::size_t seeds = corpus.size();
  for (std::size_t i = 0; i < seeds; ++i) {
    for (int m = 0; m < 8; ++m) corpus.push_back({mutate(corpus[i].input, random), corpus[i].base});
  }
  return corpus;
}

// If the base fails to parse, both members stay empty. If only the input fails, the base is still
// set, and classify() needs it to recognise a base with an opaque path.
struct Parsed {
  std::optional<Url> base;
  std::optional<Url> url;
};

Parsed parse_case(const Case& c) {
  Parsed parsed;
  if (c.base) {
    Result<Url> base = parse_url(*c.base);
    if (!base) return parsed;
    parsed.base = std::move(base.value());
  }
  // The pointer refers to the base held in parsed, so the base has to be moved there before this
  // call.
  Result<Url> url = parse_url(c.input, parsed.base ? &*parsed.base : nullptr);
  if (url) parsed.url = std::move(url.value());
  return parsed;
}

// Faults of the URL parser in Node 20 (Ada) that this corpus runs into; the Standard and the
// Web Platform Tests side with our answer in each.
enum class NodeFault { none, relative_against_opaque_base, drops_empty_last_segment, unnormalised_href };

// Called only for answers that already differ. An input that Node refuses and we accept is never
// excused, so it is reported as a failure of the test.
NodeFault classify(const Parsed& ours, const std::optional<std::string>& theirs) {
  if (!theirs) return NodeFault::none;
  // "ab#x" against "about:blank": only a bare fragment may follow a base with an opaque path.
  if (!ours.url && ours.base && ours.base->opaque_path) return NodeFault::relative_against_opaque_base;
  if (!ours.url) return NodeFault::none;
  // "sc://h/.." keeps an empty segment, serialised "sc://h/"; Node answers "sc://h".
  if (!ours.url->is_special() && !ours.url->path.empty() && ours.url->path.back().empty()) {
    // Comparing the whole shortened href means that this rule does not excuse a second difference
    // elsewhere in the URL.
    Url shorter = *ours.url;
    shorter.path.pop_back();
    if (shorter.href() == *theirs) return NodeFault::drops_empty_last_segment;
  }
  // An href is a fixed point of the parser; Node's "http://h//.com/f::o/." is not.
  const Result<Url> reparsed = parse_url(*theirs);
  // If Node's answer does not parse here at all, it is not put down to Node, and the difference is
  // reported.
  if (reparsed && reparsed.value().href() != *theirs) return NodeFault::unnormalised_href;
  return NodeFault::none;
}

// Returns all that the script prints. If the pipe cannot be opened the result is empty, and the
// JSON parse in the test then throws, so the test cannot pass by comparing nothing.
std::string run_node(const std::string& corpus_file) {
  const std::string command = "node " NUVIK_NODE_ORACLE " " + corpus_file;
  // A stream from popen has to be closed with pclose, which also waits for the child process to
  // end.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) out.append(chunk, n);
  return out;
}

TEST(UrlNodeDifferential, ConformanceInputsAndTheirMutationsParseAlike) {
  if (std::system("command -v node > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";

  const std::vector<Case> corpus = build_corpus();
  nlohmann::json cases = nlohmann::json::array();
  for (const Case& c : corpus) {
    cases.push_back({{"input", c.input}, {"base", c.base ? nlohmann::json(*c.base) : nlohmann::json(nullptr)}});
  }
  const std::string corpus_file = ::testing::TempDir() + "url_node_differential.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before node opens it.
  std::ofstream(corpus_file) << cases.dump();

  const nlohmann::json node = nlohmann::json::parse(run_node(corpus_file));
  // Answers are matched to cases by index alone, so a different count makes every later comparison
  // meaningless and ends the test here.
  ASSERT_EQ(node.size(), corpus.size());
  std::size_t differences = 0;
  std::size_t node_faults = 0;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const Parsed parsed = parse_case(corpus[i]);
    const std::optional<std::string> ours = parsed.url ? std::optional(parsed.url->href()) : std::nullopt;
    const std::optional<std::string> theirs =
        node[i].is_null() ? std::nullopt : std::optional<std::string>(node[i].get<std::string>());
    if (ours == theirs) continue;
    if (classify(parsed, theirs) != NodeFault::none) {
      ++node_faults;
      continue;
    }
    ++differences;
    ADD_FAILURE() << "input: " << cases[i]["input"].dump() << " base: " << cases[i]["base"].dump()
                  << "\n  ours: " << ours.value_or("(failure)") << "\n  node: " << theirs.value_or("(failure)");
  }
  std::cout << "Node agreed on " << corpus.size() - differences - node_faults << " of " << corpus.size()
            << " inputs; " << node_faults << " more differ by Node's own faults\n";
  std::remove(corpus_file.c_str());
}

}  // namespace
}  // namespace nuvik::net
