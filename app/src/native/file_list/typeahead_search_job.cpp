/*
 * Runs one type-ahead search on a background job and ties the answer to the list it searched. The
 * job owns its view, options and request, so it never touches the search state; an index it made
 * or was given travels back in the answer, and native_keep_typeahead_index stores it for the next
 * key. Lists are told apart by the object behind held_lists.
 */
#include "native/file_list/typeahead_search_job.h"

#include <utility>

#include "platform/background_job.h"

namespace quillmere::native {

void native_start_typeahead_search(NativeTypeaheadSearch& search, NativeDisplayedEntries::View shown,
                                   const NativeViewOptions& options, NativeTypeaheadRequest request) {
  std::shared_ptr<const NativeTypeaheadIndex> index;
  // Both tests matter: other options can name the same entries differently, and the prefixes would
  // no longer fit.
  if (search.index && search.index_list.lock() == shown.held_lists && search.index->options() == options) {
    index = search.index;
  }
  platform::Sender<NativeTypeaheadAnswer> sender = search.job.restart(request.folded_query);
  platform::SharedCancelFlag cancel = search.job.cancel;
  platform::spawn_background_job([sender = std::move(sender), cancel = std::move(cancel), shown = std::move(shown),
                                  options, request = std::move(request), index = std::move(index),
                                  wake = search.wake]() mutable {
    if (!index) {
      std::optional<NativeTypeaheadIndex> made = NativeTypeaheadIndex::build(shown.entries, options, cancel.get());
      // A cancelled build sends no answer and wakes nobody.
      if (!made) return;
      index = std::make_shared<const NativeTypeaheadIndex>(std::move(*made));
    }
    NativeTypeaheadAnswer answer;
    answer.found = index->find(shown.entries, request.folded_query, request.start);
    // The path is copied while the view still holds the entries.
    if (answer.found) answer.found_path = shown.entries[*answer.found].path();
    answer.list = shown.held_lists;
    answer.index = std::move(index);
    answer.request = std::move(request);
    // The list is let go here, before the window hears of the answer.
    shown = {};
    if (sender.send(std::move(answer)) && wake) wake();
  });
}

void native_keep_typeahead_index(NativeTypeaheadSearch& search, const NativeTypeaheadAnswer& answer) {
  if (!answer.index) return;
  search.index = answer.index;
  search.index_list = answer.list;
}

bool native_typeahead_answer_is_for(const NativeTypeaheadAnswer& answer, const NativeDisplayedEntries::View& shown) {
  const std::shared_ptr<const void> list = answer.list.lock();
  // Without the null test, a list that is gone would equal a view that holds none.
  return list != nullptr && list == shown.held_lists;
}

}  // namespace quillmere::native
