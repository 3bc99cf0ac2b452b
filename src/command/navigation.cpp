#include "command/navigation.h"

#include <utility>

#include "command/cd_command.h"
#include "command/selection.h"
#include "host/array.h"
#include "host/clipboard.h"
#include "host/console.h"
#include "host/directory.h"
#include "host/text.h"

namespace tavrel {

namespace {

// The byte form of the listed name, or of the first one after it that has
// one; the empty text once the listing has ended. A name that does not
// convert (under UTF-8, one holding an unpaired surrogate; any name when
// there is no storage for its bytes) is passed over: stored in any other
// form it would be printed, pasted and entered as a name that is not its
// own.
ByteString CarriedName(WideString listed, DirEntryInfo& record) noexcept {
  while (!listed.empty()) {
    ByteString name = FromWide(listed);
    if (!name.empty()) {
      return name;
    }
    listed = ListNext(&record);
  }
  return {};
}

// Lists the current directory's subdirectories into names, from index 1,
// until the listing ends or MaxSiblings are stored; returns their number.
// Flattened: the listing, conversion and storage steps for each name are
// compiled into this one loop, since per name their calls would cost more
// than their work.
[[gnu::flatten]] std::int32_t CollectSiblings(ByteStringArray& names) noexcept {
  // Without storage for the names there is nothing to store them in: the
  // run then finds no match.
  if (!names.HasStorage()) {
    return 0;
  }
  std::int32_t count = 0;
  DirEntryInfo record{};
  ByteString listed;
  Assign(listed,
         CarriedName(ListFirst(ToWide(Literal("*.*")), SelectOnly | SelectDirectory, &record),
                     record));
  while (!listed.empty() && count < MaxSiblings) {
    ++count;
    // The listed name is a temporary of its own: the element takes it over.
    Assign(names[count], std::move(listed));
    Assign(listed, CarriedName(ListNext(&record), record));
  }
  return count;
}

// A program may start this one in its current directory as the user typed
// it: in another case, or with the folder in its short form. The listing
// gives the name the file system stores, which neither the exact nor the
// lowered leaf may match. The choice is then made again with the stored
// name of the path, when the two readings of it agree (a failed reading
// still finds no match) and that name is not the leaf already tried.
SiblingChoice ChooseByStoredName(const WideString& first_read, const WideString& second_read,
                                 const LeafName& leaf, const ByteStringArray& names,
                                 std::int32_t count) noexcept {
  constexpr SiblingChoice kNotFound{SiblingOutcome::NotFound, 0};
  if (first_read.empty() || CompareWide(first_read, second_read) != Ordering::Equal) {
    return kNotFound;
  }
  const WideString stored = StoredName(first_read);
  if (stored.empty()) {
    return kNotFound;
  }
  const LeafName stored_leaf = CurrentLeafName(stored, stored);
  if (CompareBytes(stored_leaf.exact, leaf.exact) == Ordering::Equal) {
    return kNotFound;
  }
  return SelectNextSibling(stored_leaf, names, count);
}

}  // namespace

void RunNavigation() noexcept {
  // Read twice on purpose: the leaf's field count comes from the second
  // reading and its text from the first (see CurrentLeafName).
  const WideString first_read = CurrentDirectory(WideString{});
  const WideString second_read = CurrentDirectory(WideString{});
  LeafName leaf = CurrentLeafName(first_read, second_read);

  ChangeDirectory(ToWide(Literal("..")));

  ByteStringArray sibling_names;
  CreateArray(sibling_names, 1, MaxSiblings);
  const std::int32_t count = CollectSiblings(sibling_names);
  SortAscending(sibling_names, count);

  SiblingChoice choice = SelectNextSibling(leaf, sibling_names, count);
  if (choice.outcome == SiblingOutcome::NotFound) {
    choice = ChooseByStoredName(first_read, second_read, leaf, sibling_names, count);
  }
  if (choice.outcome == SiblingOutcome::NotFound) {
    PrintText(Literal("Error parsing directory list. Oops"));
    PrintLineEnd();
  } else {
    const ByteString& name = sibling_names[choice.index];
    PrintText(Enclosed(choice.outcome == SiblingOutcome::Moving
                           ? Literal("Moving to next directory (")
                           : Literal("Looping back to start ("),
                       name, Literal(")")));
    PrintLineEnd();
    SetClipboardText(ToWide(CdCommandFor(name)));
    ChangeDirectory(ToWide(name));
  }

  leaf = LeafName{};
  ReleaseArray(sibling_names);
}

}  // namespace tavrel
