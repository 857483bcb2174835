// Runs the whole purchase dialogue on arbitrary standard input with no
// terminal: it must come to an end, and its output must stay within a
// figure proportional to the input.
#include "dialogue/dialogue.h"

#include "fake_terminal.h"
#include "fuzz/require.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Counts what is written and keeps none of it.
class CountingSink : public std::streambuf {
public:
  std::size_t written = 0;

protected:
  int_type overflow(int_type character) override {
    ++written;
    return traits_type::not_eof(character);
  }
  std::streamsize xsputn(const char * /*text*/, std::streamsize count) override {
    written += static_cast<std::size_t>(count);
    return count;
  }
};

// The most one pass writes besides the echoed answer: menu, order, totals.
constexpr std::size_t mostWrittenPerByteRead = 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::stringbuf input(std::string(reinterpret_cast<const char *>(data), size));
  CountingSink sink;
  std::ostream output(&sink);
  FakeTerminal terminal(output);
  dialogue::Console console(terminal, input, sink);
  const int status = dialogue::runPurchaseDialogue(console);
  require(status == EXIT_SUCCESS || status == EXIT_FAILURE);
  require(sink.written <= mostWrittenPerByteRead * (size + 1));
  return 0;
}
