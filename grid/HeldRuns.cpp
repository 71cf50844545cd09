/*
 * The runs live in a std::map keyed by the position of their first row. find answers which run
 * holds a position, trying the cached m_hint and its successor before a map search; any erase or
 * shiftAfter resets the hint. Add, Insert, Remove and Replace keep the runs from overlapping and
 * the row identifiers rising. Read and Add stamp each run from one clock, and Trim drops the run
 * with the oldest stamp outside a kept range.
 */
#include "grid/HeldRuns.h"

#include <iterator>
#include <stdexcept>

#include "grid/RowCodec.h"

namespace grid {

void HeldRuns::Run::Append(std::int64_t rowid, const Row& row) {
  // The new row's index is starts.size(), so its encoding goes at the end.
  encodeAt(*this, starts.size(), row);
  rowids.push_back(rowid);
}

// A row's new encoding goes to the end of the run's bytes; an old one stays
// until the run is dropped (a user edits few rows by hand).
void HeldRuns::encodeAt(Run& run, std::size_t at, const Row& row) {
  // The offset is taken before encoding, so it points at the bytes EncodeRow is about to append.
  run.starts.insert(run.starts.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(run.data.size()));
  EncodeRow(row, run.data);
}

// Rows are mostly asked for next to the last one asked for: the run found
// last is looked at first.
HeldRuns::Runs::iterator HeldRuns::find(std::int64_t position) const noexcept {
  // find is const but returns a mutable iterator, so the map is cast; m_hint is mutable for the
  // same use.
  auto& runs = const_cast<Runs&>(m_runs);
  auto holds = [&](Runs::iterator it) { return position >= it->first && position < it->first + it->second.size(); };
  if (m_hint != runs.end()) {
    if (holds(m_hint)) return m_hint;
    if (const auto next = std::next(m_hint); next != runs.end() && holds(next)) return m_hint = next;
  }
  // The run starting last at or before position is the only one that can hold it: with runs at 0
  // and 100, position 120 checks the run at 100.
  auto it = runs.upper_bound(position);
  if (it == runs.begin()) return runs.end();
  --it;
  if (!holds(it)) return runs.end();
  return m_hint = it;
}

HeldRuns::Runs::iterator HeldRuns::erase(Runs::iterator it) noexcept {
  m_hint = m_runs.end();
  return m_runs.erase(it);
}

void HeldRuns::Read(std::int64_t position, Row& into) const {
  const auto it = find(position);
  if (it == m_runs.end()) throw std::out_of_range("HeldRuns::Read: row " + std::to_string(position) + " not held");
  const Run& run = it->second;
  // Reads mark the run as used, so Trim drops it later.
  run.lastUse = ++m_clock;
  const auto at = static_cast<std::size_t>(position - it->first);
  DecodeRow(reinterpret_cast<const unsigned char*>(run.data.data()) + run.starts[at], m_columns, into);
}

std::optional<std::int64_t> HeldRuns::RowidAt(std::int64_t position) const noexcept {
  const auto it = find(position);
  if (it == m_runs.end()) return std::nullopt;
  return it->second.rowids[static_cast<std::size_t>(position - it->first)];
}

std::optional<std::int64_t> HeldRuns::LastRowidBefore(std::int64_t position) const noexcept {
  const auto it = find(position - 1);
  // The run holding position - 1 must end exactly at position.
  if (it == m_runs.end() || it->first + it->second.size() != position) return std::nullopt;
  return it->second.rowids.back();
}

std::optional<HeldRuns::RunEnd> HeldRuns::NearestBefore(std::int64_t position) const noexcept {
  auto it = m_runs.lower_bound(position);
  if (it == m_runs.begin()) return std::nullopt;
  --it;
  // The run with the greatest start below position; its end and its last row identifier.
  return RunEnd{it->first + it->second.size(), it->second.rowids.back()};
}

bool HeldRuns::Add(std::int64_t position, Run run) {
  // An empty run is not held, and nothing is dropped.
  if (run.rowids.empty()) return false;
  bool dropped = false;
  // Held runs keep rising identifiers in position order: drop those that a
  // change by another connection put out of order with the new run.
  const std::int64_t first = run.rowids.front();
  const std::int64_t last = run.rowids.back();
  auto next = m_runs.upper_bound(position);
  // A following run whose first identifier is not above the new run's last one would break the
  // rising order.
  while (next != m_runs.end() && next->second.rowids.front() <= last) {
    next = erase(next);
    dropped = true;
  }
  for (auto prev = m_runs.lower_bound(position); prev != m_runs.begin();) {
    --prev;
    // Scanning back stops at the first run lying wholly below the new run's identifiers.
    if (prev->second.rowids.back() < first) break;
    prev = erase(prev);
    dropped = true;
  }
  // Positions the new run covers are no longer held elsewhere.
  const std::int64_t end = position + run.size();
  for (auto it = m_runs.upper_bound(position); it != m_runs.end() && it->first < end;) {
    it = erase(it);
    dropped = true;
  }
  // A new run counts as just used, so the next Trim keeps it longest.
  run.lastUse = ++m_clock;
  m_runs.emplace(position, std::move(run));
  return dropped;
}

void HeldRuns::shiftAfter(std::int64_t position, std::int64_t delta) {
  Runs shifted;
  for (auto it = m_runs.begin(); it != m_runs.end();) {
    // Nodes are extracted so their keys can change without copying the runs.
    auto node = m_runs.extract(it++);
    if (node.key() > position) node.key() += delta;
    shifted.insert(std::move(node));
  }
  m_runs.swap(shifted);
  m_hint = m_runs.end();
}

void HeldRuns::Replace(std::int64_t position, const Row& row) {
  const auto it = find(position);
  if (it == m_runs.end()) return;
  Run& run = it->second;
  const auto at = static_cast<std::size_t>(position - it->first);
  // The old encoding's bytes stay in data; only its start is replaced.
  run.starts.erase(run.starts.begin() + static_cast<std::ptrdiff_t>(at));
  encodeAt(run, at, row);
}

void HeldRuns::Remove(std::int64_t position) {
  const auto it = find(position);
  if (it != m_runs.end()) {
    Run& run = it->second;
    const auto at = static_cast<std::ptrdiff_t>(position - it->first);
    run.rowids.erase(run.rowids.begin() + at);
    run.starts.erase(run.starts.begin() + at);
    // A run left empty is removed from the map.
    if (run.rowids.empty()) erase(it);
  }
  // Positions after the removed row move up even when it was not held: removing 12 leaves a run at
  // 10 in place and moves a run at 20 to 19.
  shiftAfter(position, -1);
}

void HeldRuns::Insert(std::int64_t position, std::int64_t rowid, const Row& row) {
  auto it = find(position);
  // One past a run's last row appends to that run.
  if (it == m_runs.end()) it = find(position - 1);  // right after a held run
  if (it == m_runs.end()) {
    // Held nowhere near: a run of its own keeps the row at hand.
    shiftAfter(position - 1, 1);
    Run run;
    run.Append(rowid, row);
    run.lastUse = ++m_clock;
    m_runs.emplace(position, std::move(run));
    return;
  }
  // The runs after the one that takes the row move down; that one keeps
  // its start.
  const std::int64_t start = it->first;
  // A run starting right after the one taking the row moves down too, so appending at its end does
  // not overlap it.
  shiftAfter(start, 1);
  Run& run = m_runs.at(start);
  const auto at = static_cast<std::size_t>(position - start);
  encodeAt(run, at, row);
  run.rowids.insert(run.rowids.begin() + static_cast<std::ptrdiff_t>(at), rowid);
}

void HeldRuns::DropFrom(std::int64_t position) noexcept {
  auto it = find(position);
  // A run holding position goes as a whole; otherwise dropping starts at the first run beginning
  // at or after position.
  if (it == m_runs.end()) it = m_runs.lower_bound(position);
  m_runs.erase(it, m_runs.end());
  m_hint = m_runs.end();
}

void HeldRuns::DropAll() noexcept {
  m_runs.clear();
  m_hint = m_runs.end();
}

void HeldRuns::Trim(std::int64_t keepFirst, std::int64_t keepLast) noexcept {
  std::int64_t held = RowsHeld();
  while (held > kHeldRows) {
    auto victim = m_runs.end();
    for (auto it = m_runs.begin(); it != m_runs.end(); ++it) {
      // A run is kept when its positions meet the closed range [keepFirst, keepLast].
      const bool kept = it->first <= keepLast && it->first + it->second.size() > keepFirst;
      if (!kept && (victim == m_runs.end() || it->second.lastUse < victim->second.lastUse)) victim = it;
    }
    // Only kept runs remain, so the limit may stay exceeded.
    if (victim == m_runs.end()) return;
    held -= victim->second.size();
    erase(victim);
  }
}

std::int64_t HeldRuns::RowsHeld() const noexcept {
  std::int64_t n = 0;
  for (const auto& [start, run] : m_runs) n += run.size();
  return n;
}

std::size_t HeldRuns::BytesHeld() const noexcept {
  std::size_t n = 0;
  for (const auto& [start, run] : m_runs)
    n += run.data.capacity() + run.rowids.capacity() * sizeof(std::int64_t) +
         run.starts.capacity() * sizeof(std::uint32_t) + sizeof(Run) + 64;
  return n;
}

}  // namespace grid
