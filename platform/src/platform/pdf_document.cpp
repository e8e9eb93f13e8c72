/*
 * Answers PDF questions through a table of functions taken from a separately loaded module, so
 * nothing here calls poppler directly. from_bytes is the way in: it gets the table, has the module
 * open the bytes, and stores table and document together in a State. The other methods pass that
 * document back through the same table, and the State closes it when destroyed.
 */
#include "platform/pdf_document.h"

#include "platform/pdf_module_calls.h"
#include "platform/program_modules.h"

namespace quillmere::platform {

namespace {

const PdfModuleCalls* pdf_module() {
  return static_cast<const PdfModuleCalls*>(program_module_calls(kPdfModuleFile));
}

}  // namespace

struct PdfDocument::State {
  const PdfModuleCalls* calls = nullptr;
  void* document = nullptr;  // the module's
  State(const PdfModuleCalls* module, void* opened) : calls(module), document(opened) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Neither pointer is null here: from_bytes builds a State only after checking both.
  ~State() { calls->close(document); }
};

PdfDocument::PdfDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
// A moved-from document has no state, so only assigning to it or destroying it remains valid.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::optional<PdfDocument> PdfDocument::from_bytes(std::string bytes) {
  if (bytes.empty()) return std::nullopt;
  // Without the module no PDF can be read: the same answer as for bytes
  // poppler cannot open.
  const PdfModuleCalls* calls = pdf_module();
  if (calls == nullptr) return std::nullopt;
  void* document = calls->open(bytes.data(), bytes.size());
  // open has made its own copy by now.
  bytes.clear();
  if (document == nullptr) return std::nullopt;
  return PdfDocument(std::make_unique<State>(calls, document));
}

std::size_t PdfDocument::page_count() const { return state_->calls->page_count(state_->document); }

std::optional<PdfPageBox> PdfDocument::page_box(std::size_t index) const {
  PdfPageBox box;
  if (!state_->calls->page_box(state_->document, index, &box)) return std::nullopt;
  return box;
}

std::optional<std::vector<std::uint8_t>> PdfDocument::render_page(std::size_t index, std::uint32_t width,
                                                                  std::uint32_t height) const {
  std::vector<std::uint8_t> rgba;
  if (!state_->calls->render_page(state_->document, index, width, height, &rgba)) return std::nullopt;
  return rgba;
}

}  // namespace quillmere::platform
