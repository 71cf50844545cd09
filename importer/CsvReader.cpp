/*
 * Splits CSV text into records. CsvReader pulls decoded pieces from a TextSource into m_chunk, and
 * Next runs a four-state machine over them, appending each run between special characters to
 * reusable field slots. Position, the line count and two CR flags carry over between pieces and
 * between calls, so a record or a CR LF may span pieces. DetectSeparator runs a throwaway reader
 * over an in-memory sample for each candidate and compares their field counts.
 */
#include "importer/CsvReader.h"

#include "importer/ImportError.h"

namespace importer {

CsvReader::CsvReader(TextSource& source, char separator) : m_source(source), m_separator(separator) {}

// End clears the chunk so that m_pos equals its size, and every later Next returns false at once;
// a decoding fault names m_line, the line reached when the source refused.
bool CsvReader::fill() {
  switch (m_source.Read(m_chunk)) {
    case ReadResult::Text: m_pos = 0; return true;
    case ReadResult::End: m_chunk.clear(); m_pos = 0; return false;
    case ReadResult::BadEncoding: break;
  }
  throw LineError(kBadEncoding, m_line, m_badEncodingText);
}

// Slots are reused across records so their strings keep capacity; entries past m_count hold stale
// fields from earlier records.
CsvField& CsvReader::beginField() {
  if (m_count == m_fields.size()) m_fields.emplace_back();
  CsvField& f = m_fields[m_count++];
  f.text.clear();
  f.quoted = false;
  return f;
}

// A CR sets m_skipLineFeed so that the next Next swallows one following LF, even one in a later
// piece, and CR LF counts as one line.
void CsvReader::endLine(char c) noexcept {
  ++m_line;
  m_skipLineFeed = c == '\r';
}

// A state machine over the text, one piece at a time: the runs between
// special characters are appended whole.
bool CsvReader::Next() {
  // Reset first, so that a false return leaves no fields.
  m_count = 0;
  // A line end at the very end of the text was consumed by the last record, so this returns false
  // and no empty record appears.
  if (m_pos == m_chunk.size() && !fill()) return false;
  if (m_skipLineFeed) {
    m_skipLineFeed = false;
    if (m_chunk[m_pos] == '\n' && ++m_pos == m_chunk.size() && !fill()) return false;
  }
  m_recordLine = m_line;
  enum class State { Start, Unquoted, Quoted, AfterQuote } state = State::Start;
  CsvField* field = &beginField();
  std::int64_t quoteLine = m_line;
  for (;;) {
    // The end of the text finishes the open record: "a,b" with no line end yields the fields a and
    // b.
    if (m_pos == m_chunk.size() && !fill()) {
      if (state == State::Quoted)
        throw LineError(kUnclosedQuote, quoteLine, "a quoted field is not closed before the end of the file");
      return true;
    }
    // Taken again on every pass because fill replaces m_chunk.
    const std::string_view text(m_chunk);
    switch (state) {
      case State::Start:
        // Only a quote as a field's first character opens quoting.
        if (text[m_pos] == '"') {
          field->quoted = true;
          quoteLine = m_line;
          m_afterCR = false;
          ++m_pos;
          state = State::Quoted;
          continue;
        }
        state = State::Unquoted;
        [[fallthrough]];
      case State::Unquoted: {
        const std::size_t start = m_pos;
        while (m_pos < text.size()) {
          const char c = text[m_pos];
          if (c == m_separator || c == '\r' || c == '\n') break;
          ++m_pos;
        }
        field->text.append(text.substr(start, m_pos - start));
        // The piece ended inside the run: the loop refills and goes on with the same field.
        if (m_pos == text.size()) continue;
        const char c = text[m_pos++];
        if (c == m_separator) {
          field = &beginField();
          state = State::Start;
          continue;
        }
        endLine(c);
        return true;
      }
      case State::Quoted: {
        const std::size_t start = m_pos;
        while (m_pos < text.size()) {
          const char c = text[m_pos];
          if (c == '"') break;
          // CR counts a line, and LF counts one unless it follows a CR; m_afterCR survives
          // refills, so a CR LF split across pieces counts once.
          if (c == '\r' || (c == '\n' && !m_afterCR)) ++m_line;
          m_afterCR = c == '\r';
          ++m_pos;
        }
        field->text.append(text.substr(start, m_pos - start));
        if (m_pos == text.size()) continue;
        // The quote is consumed; AfterQuote decides, perhaps in the next piece, whether it closed
        // the field or starts a doubled quote.
        ++m_pos;
        state = State::AfterQuote;
        continue;
      }
      case State::AfterQuote: {
        const char c = text[m_pos++];
        // A doubled quote is one literal quote: "a""b" gives a"b.
        if (c == '"') {
          field->text += '"';
          m_afterCR = false;
          state = State::Quoted;
        } else if (c == m_separator) {
          field = &beginField();
          state = State::Start;
        } else if (c == '\r' || c == '\n') {
          endLine(c);
          return true;
        } else {
          throw LineError(kTextAfterQuote, m_line, "text follows the closing quote of a field");
        }
        continue;
      }
    }
  }
}

char CsvReader::DetectSeparator(std::string_view sample, bool complete) {
  // Each candidate reads up to 21 records that are not blank lines.
  constexpr int kRecords = 20;
  char best = ',';
  std::size_t bestScore = 0;
  std::size_t bestFirst = 1;
  char firstBest = ',';
  for (const char candidate : {',', ';', '\t'}) {
    StringText text(sample);
    CsvReader reader(text, candidate);
    std::vector<std::size_t> counts;
    try {
      while (static_cast<int>(counts.size()) < kRecords + 1 && reader.Next()) {
        const bool blank = reader.FieldCount() == 1 && reader.Fields()[0].text.empty() && !reader.Fields()[0].quoted;
        if (!blank) counts.push_back(reader.FieldCount());
      }
    } catch (const dbaccess::DalError&) {
      // A sample cut inside a quoted field: the records read so far count.
    }
    // The last record of a partial sample may be cut short, so it is dropped unless it is the only
    // one.
    if (!complete && counts.size() > 1) counts.pop_back();  // perhaps cut short
    if (counts.empty()) continue;
    // A candidate scores only when every record has the same count above one: "a;b\n1;2\n" gives
    // semicolon {2,2}, score 2, while comma gives {1,1} and no score.
    bool same = counts[0] > 1;
    for (std::size_t n : counts) same = same && n == counts[0];
    if (same && counts[0] > bestScore) {
      bestScore = counts[0];
      best = candidate;
    }
    // The fallback is the candidate whose first record splits into the most fields; starting at 1
    // means it must split, else comma stays.
    if (counts[0] > bestFirst) {
      bestFirst = counts[0];
      firstBest = candidate;
    }
  }
  return bestScore > 0 ? best : firstBest;
}

}  // namespace importer
