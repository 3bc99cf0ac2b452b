#include "host/posix/ansi_code_page.h"

#include <bit>
#include <cstring>

namespace tavrel::posix {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;

bool IsContinuation(std::uint8_t byte) noexcept { return (byte & 0xC0U) == 0x80U; }

// Decodes one well-formed UTF-8 sequence at bytes[i]; returns its length,
// or 0 when the bytes there are not one (overlong forms, surrogates and
// values above U+10FFFF included).
std::uint32_t DecodeSequence(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t i,
                             char32_t& code_point) noexcept {
  const std::uint8_t lead = bytes[i];
  if (lead < 0x80U) {
    code_point = lead;
    return 1;
  }
  std::uint32_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    minimum = 0x80;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    minimum = 0x800;
    code_point = lead & 0x0FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    minimum = 0x10000;
    code_point = lead & 0x07U;
  } else {
    return 0;
  }
  if (count - i < length) {
    return 0;
  }
  for (std::uint32_t k = 1; k < length; ++k) {
    if (!IsContinuation(bytes[i + k])) {
      return 0;
    }
    code_point = (code_point << 6U) | (bytes[i + k] & 0x3FU);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < minimum || code_point > 0x10FFFF || surrogate) {
    return 0;
  }
  return length;
}

// Counts units and writes them while they fit, after the first already
// that were written before it; a result of 0 tells that the output given
// was too small.
template <typename Unit>
class Sink {
public:
  Sink(Unit* out, std::uint32_t capacity, std::uint32_t already) noexcept
      : out_(out), capacity_(capacity), count_(already) {}
  void Put(std::uint32_t unit) noexcept {
    if (out_ != nullptr && count_ < capacity_) {
      out_[count_] = static_cast<Unit>(unit);
    }
    ++count_;
  }
  [[nodiscard]] std::uint32_t Result() const noexcept {
    return out_ != nullptr && count_ > capacity_ ? 0 : count_;
  }

private:
  Unit* out_;
  std::uint32_t capacity_;
  std::uint32_t count_;
};

using UnitSink = Sink<char16_t>;
using ByteSink = Sink<std::uint8_t>;

void PutUtf8(ByteSink& sink, char32_t code_point) noexcept {
  if (code_point < 0x80) {
    sink.Put(code_point);
  } else if (code_point < 0x800) {
    sink.Put(0xC0U | (code_point >> 6U));
    sink.Put(0x80U | (code_point & 0x3FU));
  } else if (code_point < 0x10000) {
    sink.Put(0xE0U | (code_point >> 12U));
    sink.Put(0x80U | ((code_point >> 6U) & 0x3FU));
    sink.Put(0x80U | (code_point & 0x3FU));
  } else {
    sink.Put(0xF0U | (code_point >> 18U));
    sink.Put(0x80U | ((code_point >> 12U) & 0x3FU));
    sink.Put(0x80U | ((code_point >> 6U) & 0x3FU));
    sink.Put(0x80U | (code_point & 0x3FU));
  }
}

// Eight ASCII bytes in a word as the eight UTF-16 units they stand for,
// in memory order (the word is read and the units written little-endian).
void WidenWord(std::uint64_t word, char16_t* out) noexcept {
  const auto spread = [](std::uint64_t four) {
    four = (four | (four << 16U)) & 0x0000FFFF0000FFFFU;
    return (four | (four << 8U)) & 0x00FF00FF00FF00FFU;
  };
  const std::uint64_t units[2] = {spread(word & 0xFFFFFFFFU), spread(word >> 32U)};
  std::memcpy(out, units, sizeof units);
}

// Four ASCII units in a word as their four bytes.
std::uint32_t NarrowWord(std::uint64_t word) noexcept {
  word = (word | (word >> 8U)) & 0x0000FFFF0000FFFFU;
  return static_cast<std::uint32_t>(word | (word >> 16U));
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr std::uint32_t kRunStep = 8;

// Whether the eight units from in are all below 0x80.
bool IsAsciiStep(const std::uint8_t* in) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, in, sizeof word);
  return (word & 0x8080808080808080U) == 0;
}

bool IsAsciiStep(const char16_t* in) noexcept {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::memcpy(&first, in, sizeof first);
  std::memcpy(&second, in + 4, sizeof second);
  return ((first | second) & 0xFF80FF80FF80FF80U) == 0;
}

// Converts eight ASCII units from in into out.
void ConvertStep(const std::uint8_t* in, char16_t* out) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, in, sizeof word);
  WidenWord(word, out);
}

void ConvertStep(const char16_t* in, std::uint8_t* out) noexcept {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::memcpy(&first, in, sizeof first);
  std::memcpy(&second, in + 4, sizeof second);
  const std::uint64_t bytes = NarrowWord(first) | (std::uint64_t{NarrowWord(second)} << 32U);
  std::memcpy(out, &bytes, sizeof bytes);
}

// The ASCII units at the start of in, which stand for themselves in both
// directions: converted into out as far as capacity goes (out may be
// null), eight at a time where whole steps fit. Returns how many there
// were, so that the general conversion goes on after them.
template <typename From, typename To>
std::uint32_t CopyAsciiRun(const From* in, std::uint32_t count, To* out,
                           std::uint32_t capacity) noexcept {
  const std::uint32_t room = out == nullptr ? 0 : capacity;
  std::uint32_t i = 0;
  if constexpr (kLittleEndian) {
    for (; i + kRunStep <= count && IsAsciiStep(in + i); i += kRunStep) {
      if (i + kRunStep <= room) {
        ConvertStep(in + i, out + i);
      } else {
        // A step that fits only in part: its units up to the end of the room.
        for (std::uint32_t k = i; k < room; ++k) {
          out[k] = static_cast<To>(in[k]);
        }
      }
    }
    // After whole steps that were all ASCII, the last few units as the
    // last eight, which overlap units already done with the same values.
    const std::uint32_t last = count >= kRunStep ? count - kRunStep : 0;
    if (i < count && i > last && i >= kRunStep && IsAsciiStep(in + last)) {
      if (out == nullptr) {
        return count;
      }
      if (count <= room) {
        ConvertStep(in + last, out + last);
        return count;
      }
    }
  }
  // The rest one by one, up to the first unit above ASCII.
  for (; i < count && in[i] < 0x80U; ++i) {
    if (i < room) {
      out[i] = static_cast<To>(in[i]);
    }
  }
  return i;
}

// The general conversions, from unit i on, the units before it already
// converted (as far as they fit) by CopyAsciiRun. Kept out of line, so
// that a text that is ASCII throughout, the common case, does not pay for
// their registers.
[[gnu::noinline]] std::uint32_t DecodeFrom(const std::uint8_t* bytes, std::uint32_t count,
                                           char16_t* out, std::uint32_t capacity,
                                           std::uint32_t i) noexcept {
  UnitSink sink(out, capacity, i);
  while (i < count) {
    char32_t code_point = 0;
    const std::uint32_t length = DecodeSequence(bytes, count, i, code_point);
    if (length == 0) {
      sink.Put(kEscapeBase + bytes[i]);
      ++i;
      continue;
    }
    if (code_point >= 0x10000) {
      const char32_t offset = code_point - 0x10000;
      sink.Put(0xD800 + (offset >> 10U));
      sink.Put(0xDC00 + (offset & 0x3FFU));
    } else {
      sink.Put(code_point);
    }
    i += length;
  }
  return sink.Result();
}

[[gnu::noinline]] std::uint32_t EncodeFrom(const char16_t* units, std::uint32_t count,
                                           std::uint8_t* out, std::uint32_t capacity,
                                           std::uint32_t i) noexcept {
  ByteSink sink(out, capacity, i);
  for (; i < count; ++i) {
    const char16_t unit = units[i];
    const bool high = IsHighSurrogate(unit);
    const bool low = IsLowSurrogate(unit);
    if (high && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      const char32_t code_point =
          0x10000 + ((char32_t{unit} - 0xD800) << 10U) + (char32_t{units[i + 1]} - 0xDC00);
      PutUtf8(sink, code_point);
      ++i;
    } else if (low && unit >= 0xDC80 && unit <= 0xDCFF) {
      sink.Put(unit - kEscapeBase);
    } else if (high || low) {
      sink.Put('?');
    } else {
      PutUtf8(sink, unit);
    }
  }
  return sink.Result();
}

// What a conversion of count units that were all ASCII gives: the count,
// or 0 when the output given was too small.
std::uint32_t AsciiResult(std::uint32_t count, const void* out, std::uint32_t capacity) noexcept {
  return out != nullptr && count > capacity ? 0 : count;
}

}  // namespace

std::uint32_t BytesToUtf16(const std::uint8_t* bytes, std::uint32_t count, char16_t* out,
                           std::uint32_t capacity) noexcept {
  const std::uint32_t ascii = CopyAsciiRun(bytes, count, out, capacity);
  return ascii == count ? AsciiResult(count, out, capacity)
                        : DecodeFrom(bytes, count, out, capacity, ascii);
}

std::uint32_t Utf16ToBytes(const char16_t* units, std::uint32_t count, std::uint8_t* out,
                           std::uint32_t capacity) noexcept {
  const std::uint32_t ascii = CopyAsciiRun(units, count, out, capacity);
  return ascii == count ? AsciiResult(count, out, capacity)
                        : EncodeFrom(units, count, out, capacity, ascii);
}

}  // namespace tavrel::posix
