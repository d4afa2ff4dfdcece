#include "terminal/windows/utf8_output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace vsw::windows {
namespace {

std::atomic<UINT> found_output_code_page{0};

}  // namespace

Utf8Output::Utf8Output() {
  found_output_code_page.store(GetConsoleOutputCP());
  SetConsoleOutputCP(CP_UTF8);
  // The C runtime may write to a console a byte at a time (wine's does, in
  // text mode and unbuffered), and a character's bytes one by one are no
  // UTF-8 the console can read: whole buffers go out, in binary mode (the
  // console itself starts a new line at a line feed). The buffers are
  // emptied before the console is taken.
  for (FILE* stream : {stdout, stderr}) {
    DWORD mode = 0;
    if (GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) == 0) continue;
    _setmode(_fileno(stream), _O_BINARY);
    std::setvbuf(stream, nullptr, _IOFBF, BUFSIZ);
  }
}

Utf8Output::~Utf8Output() {
  std::fflush(stdout);
  std::fflush(stderr);
  give_output_code_page_back();
}

void give_output_code_page_back() {
  if (const UINT found = found_output_code_page.exchange(0); found != 0) SetConsoleOutputCP(found);
}

}  // namespace vsw::windows
