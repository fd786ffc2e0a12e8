// What reached a gap of the model: a port that no device of the PC-9801 answers here, or an
// interrupt, or a function of one, that is not modelled. Each access is counted by its kind and
// named by its port or its interrupt and function, so that a run can say what it met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zav::machine {

struct Gap {
  enum class Kind : uint8_t { port_read, port_write, interrupt };
  Kind kind = Kind::port_read;
  uint16_t number = 0;        // the port, or the interrupt
  uint8_t ah = 0;             // an interrupt's function
  std::optional<uint8_t> cl;  // and its group, for an interrupt that takes one in CL (DCh)

  static Gap port_read(uint16_t port) { return {Kind::port_read, port, 0, std::nullopt}; }
  static Gap port_write(uint16_t port) { return {Kind::port_write, port, 0, std::nullopt}; }
  static Gap call(uint8_t number, uint8_t ah, std::optional<uint8_t> cl = std::nullopt) {
    return {Kind::interrupt, number, ah, cl};
  }
  // "port 43h read", "port 40h write", "int 1Ah AH=02h", "int DCh CL=10h AH=05h"
  std::string name() const;
  bool operator==(const Gap&) const = default;
};

class Unmodelled {
 public:
  struct Met {
    Gap gap;
    uint64_t times;
  };

  void note(const Gap& gap);

  uint64_t port_reads() const { return port_reads_; }
  uint64_t port_writes() const { return port_writes_; }
  uint64_t interrupts() const { return interrupts_; }
  uint64_t total() const { return port_reads_ + port_writes_ + interrupts_; }
  const Gap& last() const { return last_; }  // the gap noted last
  // Each gap once, in the order first met, with how often it was met.
  const std::vector<Met>& met() const { return met_; }
  // The first `shown` of them by name, then how many more: "port 43h read (12 times), int 1Ah
  // AH=02h, and 3 more". Empty when nothing was met.
  std::string names(std::size_t shown) const;

 private:
  uint64_t port_reads_ = 0;
  uint64_t port_writes_ = 0;
  uint64_t interrupts_ = 0;
  Gap last_;
  std::vector<Met> met_;
  std::map<uint64_t, std::size_t> index_;  // a gap's key: where it is in met_
};

}  // namespace zav::machine
