// A platform that forwards every operation to another one, by default the
// native layer. Tests derive from it and override only the operations
// whose results they script or observe.
#pragma once

#include <cstdlib>

#include "host/platform.h"

namespace tavrel::testing {

// Each override passes its arguments unchanged to target_ and returns its result, so a derived
// test platform replaces only what it scripts or watches and keeps the target's behaviour for
// everything else.
class ForwardingPlatform : public Platform {
public:
  // The target is held by reference and not owned, so it must outlive this platform; by default it
  // is the object NativePlatform() returns.
  explicit ForwardingPlatform(Platform& target = NativePlatform()) noexcept : target_(target) {}

  bool IsNtFamily() noexcept override { return target_.IsNtFamily(); }
  void MessageBoxA(const char* text) noexcept override { target_.MessageBoxA(text); }
  // The attribute promises that this never returns, and the forwarded call's return cannot be
  // proved to the compiler, so std::abort closes that path.
  [[noreturn]] void ExitProcess(std::uint32_t code) noexcept override {
    target_.ExitProcess(code);
    std::abort();  // never reached: the target ends the process
  }
  void* Allocate(std::size_t bytes) noexcept override { return target_.Allocate(bytes); }
  void* AllocateZeroed(std::size_t bytes) noexcept override {
    return target_.AllocateZeroed(bytes);
  }
  bool Free(void* block) noexcept override { return target_.Free(block); }
  std::uint32_t SetErrorMode(std::uint32_t mode) noexcept override {
    return target_.SetErrorMode(mode);
  }
  // Both last-error calls forward, so a code that a derived platform sets through target_ is the
  // one the code under test reads back.
  void SetLastError(std::uint32_t code) noexcept override { target_.SetLastError(code); }
  std::uint32_t GetLastError() noexcept override { return target_.GetLastError(); }
  std::uint32_t MultiByteToWideChar(const std::uint8_t* bytes, std::uint32_t count, char16_t* out,
                                    std::uint32_t capacity) noexcept override {
    return target_.MultiByteToWideChar(bytes, count, out, capacity);
  }
  // Forwards as given; the scripted platform calls this on its target first with a null buffer and
  // zero capacity to learn the size, then again to fill the buffer.
  std::uint32_t WideCharToMultiByte(const char16_t* units, std::uint32_t count, std::uint8_t* out,
                                    std::uint32_t capacity) noexcept override {
    return target_.WideCharToMultiByte(units, count, out, capacity);
  }
  void CharLowerBuffW(char16_t* units, std::uint32_t count) noexcept override {
    target_.CharLowerBuffW(units, count);
  }
  Handle GetStdHandle(StandardStream stream) noexcept override {
    return target_.GetStdHandle(stream);
  }
  StartupHandles GetStartupInfoA() noexcept override { return target_.GetStartupInfoA(); }
  bool GetConsoleMode(Handle console) noexcept override { return target_.GetConsoleMode(console); }
  bool SetConsoleMode(Handle console, std::uint32_t mode) noexcept override {
    return target_.SetConsoleMode(console, mode);
  }
  bool SetConsoleCtrlHandler(ConsoleHandlerRoutine routine) noexcept override {
    return target_.SetConsoleCtrlHandler(routine);
  }
  bool WriteFile(Handle file, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) noexcept override {
    return target_.WriteFile(file, bytes, count, written);
  }
  bool WriteConsoleW(Handle console, const char16_t* units, std::uint32_t count,
                     std::uint32_t* written) noexcept override {
    return target_.WriteConsoleW(console, units, count, written);
  }
  const char16_t* GetCommandLineW() noexcept override { return target_.GetCommandLineW(); }
  std::uint32_t GetCurrentDirectoryW(std::uint32_t size, char16_t* buffer) noexcept override {
    return target_.GetCurrentDirectoryW(size, buffer);
  }
  bool SetCurrentDirectoryW(const char16_t* path) noexcept override {
    return target_.SetCurrentDirectoryW(path);
  }
  Handle FindFirstFileW(const char16_t* pattern, DirEntryInfo* data) noexcept override {
    return target_.FindFirstFileW(pattern, data);
  }
  bool FindNextFileW(Handle search, DirEntryInfo* data) noexcept override {
    return target_.FindNextFileW(search, data);
  }
  bool FindClose(Handle search) noexcept override { return target_.FindClose(search); }
  // Unlike the Win32 call, this takes no window, so which window owns the clipboard is left to the
  // target.
  bool OpenClipboard() noexcept override { return target_.OpenClipboard(); }
  bool CloseClipboard() noexcept override { return target_.CloseClipboard(); }
  // Forwarding hands the block to the target's clipboard; both derived platforms override this to
  // record the text and free the block themselves.
  Handle SetClipboardData(std::uint32_t format, Handle block) noexcept override {
    return target_.SetClipboardData(format, block);
  }
  Handle GlobalAlloc(std::uint32_t flags, std::size_t bytes) noexcept override {
    return target_.GlobalAlloc(flags, bytes);
  }
  void* GlobalLock(Handle block) noexcept override { return target_.GlobalLock(block); }
  bool GlobalUnlock(Handle block) noexcept override { return target_.GlobalUnlock(block); }
  Handle GlobalFree(Handle block) noexcept override { return target_.GlobalFree(block); }
  // Forwards, so it really waits unless overridden; the scripted platform overrides it to record
  // each wait without sleeping.
  void Sleep(std::uint32_t milliseconds) noexcept override { target_.Sleep(milliseconds); }

protected:
  // Protected so that derived platforms can reach the real operations beneath their own overrides,
  // for example to lock and free a clipboard block without counting those calls as guarded ones.
  Platform& target_;
};

}  // namespace tavrel::testing
