/*
 * Checks that a property list comes back as XML text whether the file holds XML or the binary
 * form, and that unusable files give an errno. Each test writes its inputs into a temporary folder
 * of its own. The binary input is made by running plistutil, so the first test needs that program
 * installed.
 */
#include "platform/property_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/support/temp_folder.h"
#include "platform/process_runner.h"

namespace quillmere::platform {
namespace {

constexpr const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleName</key>
	<string>Tom &amp; Jerry</string>
	<key>CFBundleVersion</key>
	<integer>42</integer>
</dict>
</plist>
)";

TEST(PropertyList, XmlIsTakenAsWrittenAndBinaryIsConverted) {
  testing::TempFolder temp;
  const auto xml = temp.file("Info.plist", kXml);
  EXPECT_EQ(read_property_list_xml(xml), std::string(kXml));

  const auto binary = temp / "binary.plist";
  auto made =
      run_process(ProcessRequest{.arguments = {"plistutil", "-i", xml.string(), "-o", binary.string(), "-f", "bin"}});
  ASSERT_TRUE(made && made->succeeded());
  auto converted = read_property_list_xml(binary);
  ASSERT_TRUE(converted);
  EXPECT_NE(converted->find("<key>CFBundleName</key>"), std::string::npos);
  EXPECT_NE(converted->find("<string>Tom &amp; Jerry</string>"), std::string::npos);
  EXPECT_NE(converted->find("<integer>42</integer>"), std::string::npos);
}

TEST(PropertyList, BadFilesFailWithoutWaitingOrReadingTooMuch) {
  testing::TempFolder temp;
  EXPECT_EQ(read_property_list_xml(temp.file("broken", "bplist00\x01\x02garbage")).error(), EBADMSG);
  // The last argument is the largest size accepted, in bytes: 100 against 99 fails, while exactly
  // 99 passes below, even though that text is no property list.
  EXPECT_EQ(read_property_list_xml(temp.file("large", std::string(100, 'x')), 99).error(), EFBIG);
  EXPECT_TRUE(read_property_list_xml(temp.file("at-limit", std::string(99, 'x')), 99));
  // Nobody opens the pipe for writing, so a plain blocking open would hang here.
  ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_property_list_xml(temp / "pipe").error(), EINVAL);
  EXPECT_EQ(read_property_list_xml(temp.path()).error(), EINVAL);
  EXPECT_EQ(read_property_list_xml(temp / "missing").error(), ENOENT);
}

}  // namespace
}  // namespace quillmere::platform
