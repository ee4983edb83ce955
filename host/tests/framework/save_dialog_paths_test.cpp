/*
 * Checks two choices made before a save dialog opens: the file name it proposes and the folder it
 * starts in. Both work on plain text given by the caller. The tables fix the fallbacks as well as
 * the ordinary answers.
 */
#include "framework/save_dialog_paths.hpp"

#include <gtest/gtest.h>

namespace nuvik::framework {
namespace {

TEST(SuggestedFileName, OnlyTheNameReachesTheDialog) {
  struct Case {
    std::string suggestion;
    const char* proposed;
  };
  // Both slashes separate folders, on any platform, and the last part wins. Zero bytes are dropped
  // before the dot names are judged: a dot, a zero byte and a dot become .. and so get the
  // fallback name.
  const Case cases[] = {
      {"名片.png", "名片.png"},
      {"nuvik-card.png", "nuvik-card.png"},
      {"../x", "x"},
      {"../../../.bashrc", ".bashrc"},
      {"a/b", "b"},
      {"a\\b.png", "b.png"},
      {"C:\\x", "x"},
      {"C:\\Users\\me\\..\\card.png", "card.png"},
      {"/etc/passwd", "passwd"},
      {"/tmp/folder/card.png", "card.png"},
      {"..\\..\\evil.png", "evil.png"},
      {std::string("card") + '\0' + ".png", "card.png"},
      {"..", "未命名"},
      {".", "未命名"},
      {"", "未命名"},
      {"a/", "未命名"},
      {"/", "未命名"},
      {"x/..", "未命名"},
      {std::string(".") + '\0' + ".", "未命名"},
      {"...png", "...png"},
  };
  for (const Case& c : cases) EXPECT_EQ(suggested_file_name(c.suggestion), c.proposed) << c.suggestion;
}

TEST(SaveFolderFor, PicturesOpenInPicturesAnythingElseInDownloads) {
  struct Case {
    std::string name;
    std::vector<std::string> extensions;
    SaveFolder folder;
  };
  // When extensions are given they alone decide, and one that is not a picture, such as zip, is
  // enough for downloads. With none given, the name's last extension decides; .png and png count
  // as having none.
  const Case cases[] = {
      {"名片.png", {"png"}, SaveFolder::pictures},
      {"未命名", {"png"}, SaveFolder::pictures},
      {"photo", {"JPG", "jpeg", "webp"}, SaveFolder::pictures},
      {"a.png", {"png", "zip"}, SaveFolder::downloads},
      {"report.png", {"pdf"}, SaveFolder::downloads},
      {"名片.PNG", {}, SaveFolder::pictures},
      {"archive.tar.gz", {}, SaveFolder::downloads},
      {"notes", {}, SaveFolder::downloads},
      {".png", {}, SaveFolder::downloads},
      {"png", {}, SaveFolder::downloads},
      {"card.png.exe", {}, SaveFolder::downloads},
  };
  for (const Case& c : cases) EXPECT_EQ(save_folder_for(c.name, c.extensions), c.folder) << c.name;
}

}  // namespace
}  // namespace nuvik::framework
