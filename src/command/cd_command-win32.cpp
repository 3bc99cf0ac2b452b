#include "command/cd_command.h"

namespace tavrel {

// cd "..\NAME": the name goes between quotation marks unchanged. When
// storage runs out the command is empty, never a lone quotation mark.
ByteString CdCommandFor(const ByteString& name) noexcept {
  return Enclosed(Literal("cd \"..\\"), name, Literal("\""));
}

}  // namespace tavrel
