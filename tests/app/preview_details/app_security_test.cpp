/*
 * Checks what is concluded from the text that codesign and spctl print about an application. The
 * two parsers are fed sample output first. Then the tools are really run, with their paths in
 * NativeAppSecurityTools pointing to shell scripts in a temporary folder, so no Mac is needed. The
 * scripts write their report to standard error, which is where it is read from. Both calls take a
 * shared cancel flag that another thread may set while they block.
 */
#include "native/preview_details/folder_info/app_security.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// This text is both parser input and the format of a shell printf in single quotes, so it must
// hold no percent sign, backslash or single quote.
constexpr const char* kSigned =
    "Executable=/Applications/Sketch.app/Contents/MacOS/Sketch\n"
    "Identifier=com.example.sketch\n"
    "Format=app bundle with Mach-O universal (x86_64 arm64)\n"
    "Signature size=9000\n"
    "Authority=Developer ID Application: Example Ltd (AB12CD34EF)\n"
    "Authority=Developer ID Certification Authority\n"
    "Authority=Apple Root CA\n"
    "Timestamp=1 Jan 2024 at 10:00:00\n"
    "Notarization Ticket=stapled\n"
    "TeamIdentifier=AB12CD34EF\n";

TEST(AppSecurity, CodesignOutput) {
  const struct {
    std::string text;
    NativeAppSignature signature;
  } cases[] = {
      {kSigned,
       {NativeAppSignatureState::Signed, "Developer ID Application: Example Ltd (AB12CD34EF)", "AB12CD34EF", true}},
      {"/Applications/X.app: code object is not signed at all\n", {NativeAppSignatureState::NotSigned, "", {}, false}},
      {"Signature=adhoc\nAuthority=ignored\n", {NativeAppSignatureState::AdHoc, "", {}, false}},
      {"Authority=Apple Mac OS Application Signing\nTeamIdentifier=not set\nNotarization Ticket=none\n",
       {NativeAppSignatureState::Signed, "Apple Mac OS Application Signing", {}, false}},
      {" Authority=indented lines do not count\n", {NativeAppSignatureState::Unavailable, "", {}, false}},
      {"", {NativeAppSignatureState::Unavailable, "", {}, false}},
  };
  // The first Authority line names the signer and later ones are passed over. An ad hoc signature
  // outweighs an Authority line, "not set" means no team, and a ticket counts when it is
  // "stapled".
  for (const auto& c : cases) EXPECT_EQ(native_app_signature_from_codesign_output(c.text), c.signature) << c.text;
}

TEST(AppSecurity, SpctlOutput) {
  const struct {
    std::string text;
    NativeGatekeeperStatus status;
  } cases[] = {
      {"/Applications/Sketch.app: accepted\nsource=Notarized Developer ID\norigin=Developer ID Application: X\n",
       {NativeGatekeeperState::Assessed, true, "Notarized Developer ID"}},
      {"/Applications/Old.app: rejected\nsource=Unnotarized Developer ID\n",
       {NativeGatekeeperState::Assessed, false, "Unnotarized Developer ID"}},
      {"/Applications/A.app: accepted  \n   source=   \n", {NativeGatekeeperState::Assessed, true, {}}},
      {"first line\nsomething: rejected later\n", {NativeGatekeeperState::Assessed, false, {}}},
      {"/Applications/A.app: accepted later\n", {NativeGatekeeperState::Unavailable, false, {}}},
      {"", {NativeGatekeeperState::Unavailable, false, {}}},
  };
  // "accepted" must end its line apart from blanks, while "rejected" counts with words after it,
  // so doubtful text is not taken as acceptance. A blank source is the same as none.
  for (const auto& c : cases) EXPECT_EQ(native_gatekeeper_status_from_spctl_output(c.text), c.status) << c.text;
}

// A stand-in for a macOS tool: a shell script with the given body.
std::string fake_tool(const testing::TempFolder& temp, const std::string& name, const std::string& body) {
  const fs::path path = temp.file(name, "#!/bin/sh\n" + body + "\n");
  // This replaces the file's permissions and adds the execute bit, without which the script could
  // not be started.
  fs::permissions(path, fs::perms::owner_all);
  return path.string();
}

TEST(AppSecurity, ToolsAreAskedWithTheirArgumentsAndMissingToolsAreUnavailable) {
  testing::TempFolder temp;
  const std::string arguments = (temp / "arguments").string();
  NativeAppSecurityTools tools;
  // The line on standard output must not reach the parser. The arguments are written with ">",
  // which empties the file, so codesign has to run before spctl.
  tools.codesign =
      fake_tool(temp, "codesign",
                "echo \"$@\" > " + arguments + "\nprintf '" + std::string(kSigned) + "' >&2\necho ignored output");
  // The arguments are appended with ">>" and become the second line of the file.
  tools.spctl = fake_tool(
      temp, "spctl",
      "echo \"$@\" >> " + arguments + "\nprintf '/x: accepted\\nsource=Notarized Developer ID\\n' >&2\nexit 3");
  std::atomic<bool> cancel = false;
  const auto signature = native_app_signature("/Applications/Sketch.app", cancel, tools);
  EXPECT_EQ(signature.state, NativeAppSignatureState::Signed);
  EXPECT_EQ(signature.team_identifier, "AB12CD34EF");
  // The exit status of spctl is not looked at.
  const auto verdict = native_run_gatekeeper_assessment("-odd.app", cancel, tools);
  EXPECT_EQ(verdict, (NativeGatekeeperStatus{NativeGatekeeperState::Assessed, true, "Notarized Developer ID"}));
  std::ifstream file(arguments);
  std::string first, second;
  std::getline(file, first);
  std::getline(file, second);
  EXPECT_EQ(first, "-dv --verbose=2 /Applications/Sketch.app");
  // A relative path that starts with a hyphen gets "./" in front, or spctl would read it as an
  // option.
  EXPECT_EQ(second, "--assess -vv --type execute ./-odd.app");

  // As on every Linux system: neither tool exists.
  const NativeAppSecurityTools missing{"/usr/bin/quillmere-no-codesign", "/usr/sbin/quillmere-no-spctl"};
  // A tool that cannot be started gives the Unavailable state, not an error the caller must
  // handle.
  EXPECT_EQ(native_app_signature("/a.app", cancel, missing).state, NativeAppSignatureState::Unavailable);
  EXPECT_EQ(native_run_gatekeeper_assessment("/a.app", cancel, missing).state, NativeGatekeeperState::Unavailable);
  EXPECT_EQ(native_run_gatekeeper_assessment("/a.app", cancel, NativeAppSecurityTools{}).state,
            NativeGatekeeperState::Unavailable);
}

TEST(AppSecurity, AChattyAssessmentEndsAndAHungOneIsKilledOnCancel) {
  testing::TempFolder temp;
  NativeAppSecurityTools tools;
  // Far more than a pipe holds before the verdict: read while it runs.
  tools.spctl =
      fake_tool(temp, "chatty",
                "head -c 300000 /dev/zero | tr '\\0' x >&2\nprintf '\\n/x: rejected\\nsource=Developer ID\\n' >&2");
  std::atomic<bool> cancel = false;
  // The script blocks once the pipe is full, by default after 64 KiB on Linux, so a caller that
  // waited for its end before reading would wait forever. The verdict is also found behind a first
  // line of 300000 letters.
  EXPECT_EQ(native_run_gatekeeper_assessment("/x.app", cancel, tools),
            (NativeGatekeeperStatus{NativeGatekeeperState::Assessed, false, "Developer ID"}));

  // exec makes the sleep take the shell's place, so killing the started process ends the sleep
  // too. A child left behind would keep the pipe open.
  tools.spctl = fake_tool(temp, "hung", "echo started >&2\nexec sleep 600");
  // The assessment blocks this thread, so the flag has to be set from another one.
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(native_run_gatekeeper_assessment("/x.app", cancel, tools).state, NativeGatekeeperState::Unavailable);
  // The bound lies far below the 600 seconds of sleep, so a call that waited for the script would
  // fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The thread uses the local flag by reference and must end before the flag does.
  stopper.join();
  // A hung codesign is stopped by the same flag, so the scan after it starts.
  tools.codesign = tools.spctl;
  // The flag is still set from the cancelled assessment, so this call starts out cancelled.
  EXPECT_EQ(native_app_signature("/x.app", cancel, tools).state, NativeAppSignatureState::Unavailable);

  // Output that is not UTF-8 gives no verdict.
  cancel = false;
  // printf turns \377 into the byte 0xFF, which valid UTF-8 cannot contain. The flag was cleared
  // first, or cancelling could explain the same result.
  tools.spctl = fake_tool(temp, "binary", "printf '/x: accepted\\377\\n' >&2");
  EXPECT_EQ(native_run_gatekeeper_assessment("/x.app", cancel, tools).state, NativeGatekeeperState::Unavailable);
}

}  // namespace
}  // namespace quillmere::native
