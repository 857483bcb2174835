#pragma once

#include <string_view>

// Every sequence the program writes to a terminal, and the code that writes
// it (nothing is written when TERM is dumb or unset):
//
//   ESC [ ? u    at the start, before the clear: kitty's     posix::TerminalDevice::ask
//                keyboard flags?
//   ESC [ c      the device attributes?
//   ESC [ 6 n    and the cursor's position, which every
//                terminal answers, last
//   ESC [ H      cursor to row 1, column 1                   posix::TerminalDevice::
//   ESC [ 2 J    erase the whole screen in the current       clearScreen
//                colours
//   ESC [ > 0 u  at the start: push a keyboard mode of       posix/held_terminal.cc,
//                classic keys                                as the hold's state says
//   ESC [ = 1 u  at each wait: disambiguate keys, so Esc
//                is ESC [ 27 u
//   ESC [ = 0 u  after each wait: classic keys again
//   ESC [ < u    at the end, also on a signal or a stop:
//                pop that mode
//
// The last four only to a terminal that answered the first two as kitty's
// keyboard protocol says (ProtocolProbe). The replies ESC [ ? flags u,
// ESC [ ? attributes c and ESC [ row ; column R are kept out of the keys and
// the reads until the last of them has come, or for a second after asking
// from a terminal that sends none; what was typed around them is kept, in
// order. The first ESC [ n ; m R before the position report has come is
// read as it, so a modified F3 (ESC [ 1 ; m R) typed in that instant is
// lost; after it, each is F3 again.
namespace terminal::bytes {

inline constexpr unsigned char esc = 0x1B;

// The three questions asked at the start: kitty's keyboard flags, the
// primary device attributes, and the cursor's position, which every terminal
// answers, also one silent to the other two. Terminals answer in the order
// asked, so the position report is the last reply: once it has come, nothing
// more is on its way. A terminal whose attributes come with no flags before
// them does not speak the protocol.
inline constexpr std::string_view protocolQuery = "\x1b[?u\x1b[c\x1b[6n";

inline constexpr std::string_view clearScreen = "\x1b[H\x1b[2J";

// kitty's keyboard protocol keeps a stack of modes. The program pushes one
// of its own for the whole run, with classic keys between the waits and
// disambiguated keys (a lone Esc arrives as ESC [ 27 u) during each wait, and
// pops it at the end, so whatever mode an earlier program left is in force
// again afterwards. Written only to a terminal that has said it speaks it.
namespace keyboard {
inline constexpr std::string_view pushClassic = "\x1b[>0u";
inline constexpr std::string_view disambiguate = "\x1b[=1u";
inline constexpr std::string_view classic = "\x1b[=0u";
inline constexpr std::string_view pop = "\x1b[<u";
} // namespace keyboard

} // namespace terminal::bytes
