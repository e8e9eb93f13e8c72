#include "platform/program_modules.h"

#include <gtest/gtest.h>

#include "platform/pdf_module_calls.h"

namespace quillmere::platform {
namespace {

TEST(ProgramModules, AModuleOfThisBuildLoadsOnceAndOthersGiveNothing) {
  const void* pdf = program_module_calls(kPdfModuleFile);
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(program_module_calls(kPdfModuleFile), pdf);
  EXPECT_EQ(program_module_calls("quillmere-no-such-module.so"), nullptr);
  // Found, loaded, and refused by its own entry.
  EXPECT_EQ(program_module_calls("quillmere-test-other-build.so"), nullptr);
}

}  // namespace
}  // namespace quillmere::platform
