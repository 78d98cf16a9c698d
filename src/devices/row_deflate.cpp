#include "devices/row_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kMinMatch = 3, kMaxMatch = 258;
constexpr size_t kWindow = 32768;
// Matches and literals gathered before a block is written with codes made for them.
constexpr size_t kBlockTokens = size_t{1} << 14;

constexpr int kLengthSymbols = 286, kDistanceSymbols = 30, kCodeLengthSymbols = 19;
constexpr int kEndOfBlock = 256;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block header gives the code lengths of the code-length code.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// The length symbol (257 to 285) of every match length 3 to 258.
constexpr std::array<uint16_t, kMaxMatch + 1> make_length_symbols() {
  std::array<uint16_t, kMaxMatch + 1> table{};
  for (int code = 0; code < 29; ++code) {
    const int last = code == 28 ? 258 : kLengthBase[code] + (1 << kLengthExtra[code]) - 1;
    for (int len = kLengthBase[code]; len <= last && len <= 258; ++len)
      table[len] = static_cast<uint16_t>(257 + code);
  }
  table[258] = 285;
  return table;
}
constexpr std::array<uint16_t, kMaxMatch + 1> kLengthSymbol = make_length_symbols();

// The distance symbol (0 to 29) of a distance 1 to 32768.
inline int distance_symbol(uint32_t distance) {
  const uint32_t d = distance - 1;
  if (d < 4) return static_cast<int>(d);
  const int top = std::bit_width(d) - 1;  // d lies in [2^top, 2^(top+1))
  return 2 * top + static_cast<int>((d >> (top - 1)) & 1u);
}

// A literal byte (below 256), a match (the top bit, the length in bits 15 to 23 and
// the distance less one in bits 0 to 14), or a run (the top two bits and the run's
// index in the block's list of runs).
using Token = uint32_t;
constexpr Token kMatch = 0x80000000u, kRun = 0xC0000000u;
inline Token match_token(size_t length, size_t distance) {
  return kMatch | static_cast<Token>(length << 15) | static_cast<Token>(distance - 1);
}

// A long stretch equal to the bytes `distance` back (rows equal to the row above),
// written as matches of the longest length and at most two shorter ones at its end.
struct Run {
  size_t length, distance;
  // The matches of the longest length, and the one or two after them (0 for none).
  size_t longest() const { return length > 260 ? (length - 260 + 257) / 258 : 0; }
  std::pair<size_t, size_t> tail() const {
    const size_t rest = length - 258 * longest();  // 3 to 260
    return rest <= kMaxMatch ? std::pair<size_t, size_t>{rest, 0} : std::pair{rest - 3, size_t{3}};
  }
};

// What a block holds before it is written.
struct Block {
  std::vector<Token> tokens;
  std::vector<Run> runs;
};

// Bits written from the least significant end, as deflate streams are.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  // `count` (at most 32) bits of `bits`.
  void put(uint32_t bits, int count) {
    acc_ |= static_cast<uint64_t>(bits) << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      char bytes[4];
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((acc_ >> (8 * i)) & 0xFF);
      out_.append(bytes, 4);
      acc_ >>= 32;
      filled_ -= 32;
    }
  }
  // The bits still held, padded with zeros to a whole byte.
  void finish() {
    while (filled_ > 0) {
      out_.push_back(static_cast<char>(acc_ & 0xFF));
      acc_ >>= 8;
      filled_ -= 8;
    }
    filled_ = 0;
    acc_ = 0;
  }

 private:
  std::string& out_;
  uint64_t acc_ = 0;
  int filled_ = 0;
};

// Code lengths of at most `limit` bits for `n` symbols of the given frequencies: a
// Huffman code, its frequencies flattened until it fits the limit. At least two
// symbols get a code (a symbol that never occurs may be given one), so that every
// code is complete, as inflaters want.
void code_lengths(const uint32_t* frequencies, int n, int limit, uint8_t* lengths) {
  uint32_t freq[kLengthSymbols];
  std::copy(frequencies, frequencies + n, freq);
  int used = static_cast<int>(std::count_if(freq, freq + n, [](uint32_t f) { return f; }));
  for (int s = 0; s < n && used < 2; ++s)
    if (freq[s] == 0) {
      freq[s] = 1;
      ++used;
    }
  // Leaves in order of frequency; then the two lightest of the leaves not yet taken
  // and the nodes made so far (made in order of weight) joined, until one is left.
  int leaves[kLengthSymbols];
  uint64_t weight[2 * kLengthSymbols];
  int parent[2 * kLengthSymbols];
  for (;;) {
    int m = 0;
    for (int s = 0; s < n; ++s)
      if (freq[s]) leaves[m++] = s;
    std::sort(leaves, leaves + m, [&](int a, int b) { return freq[a] < freq[b]; });
    for (int i = 0; i < m; ++i) weight[i] = freq[leaves[i]];
    int leaf = 0, node = m, made = m;
    auto lightest = [&]() {
      if (leaf < m && (node == made || weight[leaf] <= weight[node])) return leaf++;
      return node++;
    };
    while (made < 2 * m - 1) {
      const int a = lightest(), b = lightest();
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
      ++made;
    }
    // Depths from the root (the last node made) down: a node's parent is made later.
    int depth[2 * kLengthSymbols];
    depth[made - 1] = 0;
    for (int i = made - 2; i >= 0; --i) depth[i] = depth[parent[i]] + 1;
    int deepest = 0;
    std::fill(lengths, lengths + n, 0);
    for (int i = 0; i < m; ++i) {
      lengths[leaves[i]] = static_cast<uint8_t>(std::min(depth[i], 255));
      deepest = std::max(deepest, depth[i]);
    }
    if (deepest <= limit) return;
    for (uint32_t& f : freq)
      if (f) f = (f + 1) / 2;
  }
}

// Canonical codes of the given lengths, bit-reversed for the writer.
void canonical_codes(const uint8_t* lengths, int n, uint16_t* codes) {
  int count[16] = {};
  for (int s = 0; s < n; ++s) ++count[lengths[s]];
  count[0] = 0;
  int next[16] = {};
  int code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    const unsigned c = static_cast<unsigned>(next[len]++);
    unsigned reversed = 0;
    for (int i = 0; i < len; ++i) reversed |= ((c >> i) & 1u) << (len - 1 - i);
    codes[s] = static_cast<uint16_t>(reversed);
  }
}

// Writes one block of `tokens` with codes made for them.
void write_block(BitWriter& bits, const Block& block, bool last) {
  uint32_t lit_freq[kLengthSymbols] = {}, dist_freq[kDistanceSymbols] = {};
  for (Token t : block.tokens) {
    if ((t & kRun) == kRun) {
      const Run& run = block.runs[t & ~kRun];
      const int ds = distance_symbol(static_cast<uint32_t>(run.distance));
      const auto n = static_cast<uint32_t>(run.longest());
      lit_freq[kLengthSymbol[kMaxMatch]] += n;
      dist_freq[ds] += n;
      const auto [a, b] = run.tail();
      for (size_t len : {a, b}) {
        if (len == 0) continue;
        ++lit_freq[kLengthSymbol[len]];
        ++dist_freq[ds];
      }
    } else if (t & kMatch) {
      ++lit_freq[kLengthSymbol[(t >> 15) & 0x1FF]];
      ++dist_freq[distance_symbol((t & 0x7FFF) + 1)];
    } else {
      ++lit_freq[t];
    }
  }
  lit_freq[kEndOfBlock] = 1;
  uint8_t lengths[kLengthSymbols + kDistanceSymbols] = {};
  uint8_t* const lit_len = lengths;
  uint8_t* const dist_len = lengths + kLengthSymbols;
  code_lengths(lit_freq, kLengthSymbols, 15, lit_len);
  code_lengths(dist_freq, kDistanceSymbols, 15, dist_len);
  int hlit = kLengthSymbols, hdist = kDistanceSymbols;
  while (hlit > 257 && lit_len[hlit - 1] == 0) --hlit;
  while (hdist > 1 && dist_len[hdist - 1] == 0) --hdist;

  // Both lists of lengths, one after the other, in run-length symbols: 16 repeats the
  // previous length 3 to 6 times, 17 and 18 give 3 to 10 and 11 to 138 zeros.
  uint8_t all[kLengthSymbols + kDistanceSymbols];
  std::memcpy(all, lit_len, static_cast<size_t>(hlit));
  std::memcpy(all + hlit, dist_len, static_cast<size_t>(hdist));
  const int total = hlit + hdist;
  std::vector<std::pair<uint8_t, uint8_t>> runs;  // symbol, extra bits' value
  uint32_t cl_freq[kCodeLengthSymbols] = {};
  auto emit = [&](int symbol, int extra) {
    runs.push_back({static_cast<uint8_t>(symbol), static_cast<uint8_t>(extra)});
    ++cl_freq[symbol];
  };
  for (int i = 0; i < total;) {
    const uint8_t v = all[i];
    int run = 1;
    while (i + run < total && all[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      while (run >= 11) {
        const int k = std::min(run, 138);
        emit(18, k - 11);
        run -= k;
      }
      if (run >= 3) {
        emit(17, run - 3);
        run = 0;
      }
    } else {
      emit(v, 0);
      --run;
      while (run >= 3) {
        const int k = std::min(run, 6);
        emit(16, k - 3);
        run -= k;
      }
    }
    for (; run > 0; --run) emit(v, 0);
  }
  uint8_t cl_len[kCodeLengthSymbols] = {};
  code_lengths(cl_freq, kCodeLengthSymbols, 7, cl_len);
  int hclen = kCodeLengthSymbols;
  while (hclen > 4 && cl_len[kCodeLengthOrder[hclen - 1]] == 0) --hclen;
  uint16_t cl_code[kCodeLengthSymbols] = {};
  canonical_codes(cl_len, kCodeLengthSymbols, cl_code);

  bits.put(last ? 1 : 0, 1);
  bits.put(2, 2);  // Huffman codes given in the block
  bits.put(static_cast<uint32_t>(hlit - 257), 5);
  bits.put(static_cast<uint32_t>(hdist - 1), 5);
  bits.put(static_cast<uint32_t>(hclen - 4), 4);
  for (int i = 0; i < hclen; ++i) bits.put(cl_len[kCodeLengthOrder[i]], 3);
  for (const auto& [symbol, extra] : runs) {
    bits.put(cl_code[symbol], cl_len[symbol]);
    if (symbol == 16) bits.put(extra, 2);
    if (symbol == 17) bits.put(extra, 3);
    if (symbol == 18) bits.put(extra, 7);
  }

  uint16_t lit_code[kLengthSymbols] = {}, dist_code[kDistanceSymbols] = {};
  canonical_codes(lit_len, kLengthSymbols, lit_code);
  canonical_codes(dist_len, kDistanceSymbols, dist_code);
  auto put_match = [&](size_t length, size_t distance) {
    const int ls = kLengthSymbol[length], lc = ls - 257;
    bits.put(lit_code[ls], lit_len[ls]);
    if (kLengthExtra[lc])
      bits.put(static_cast<uint32_t>(length - kLengthBase[lc]), kLengthExtra[lc]);
    const int ds = distance_symbol(static_cast<uint32_t>(distance));
    bits.put(dist_code[ds], dist_len[ds]);
    if (kDistanceExtra[ds])
      bits.put(static_cast<uint32_t>(distance - kDistanceBase[ds]), kDistanceExtra[ds]);
  };
  for (Token t : block.tokens) {
    if (!(t & kMatch)) {
      bits.put(lit_code[t], lit_len[t]);
    } else if ((t & kRun) != kRun) {
      put_match((t >> 15) & 0x1FF, (t & 0x7FFF) + 1);
    } else {
      // The longest matches all alike: their codes and extra bits put together once.
      const Run& run = block.runs[t & ~kRun];
      const int ds = distance_symbol(static_cast<uint32_t>(run.distance));
      const int ls = kLengthSymbol[kMaxMatch];
      const uint32_t code = lit_code[ls] | static_cast<uint32_t>(dist_code[ds]) << lit_len[ls];
      const int code_bits = lit_len[ls] + dist_len[ds];
      const auto extra = static_cast<uint32_t>(run.distance - kDistanceBase[ds]);
      for (size_t i = run.longest(); i > 0; --i) {
        bits.put(code, code_bits);
        if (kDistanceExtra[ds]) bits.put(extra, kDistanceExtra[ds]);
      }
      const auto [a, b] = run.tail();
      for (size_t len : {a, b})
        if (len) put_match(len, run.distance);
    }
  }
  bits.put(lit_code[kEndOfBlock], lit_len[kEndOfBlock]);
}

// The first three of four bytes loaded as one word.
constexpr uint32_t kFirstThree =
    std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
inline uint32_t load32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

// How many of the first `most` bytes of `a` and `b` are equal.
inline size_t match_length(const uint8_t* a, const uint8_t* b, size_t most) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= most; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return i + static_cast<size_t>(std::countr_zero(x ^ y) / 8);
    }
  }
  while (i < most && a[i] == b[i]) ++i;
  return i;
}

// The Adler-32 sum of `lines` lines of `width` bytes laid end to end, each line's two
// sums taken once and reused for every line equal to the one before it (`same` marks
// lines already known to be).
// The sums of a line of at most 2^16 bytes, reduced modulo the Adler base: the sum of
// its bytes, and the sum of (width - k) times byte k, which is width times the first
// less the sum of k times byte k. Sixteen bytes at a time where the machine has SSE2.
void line_sums(const uint8_t* line, size_t width, uint64_t& sum, uint64_t& weighted) {
  constexpr uint64_t kBase = 65521;
  uint64_t bytes = 0, placed = 0;  // sum of b_k, sum of k b_k
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i low_places = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i high_places = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
  // Sums of i b_(k + i) over the blocks, four lanes of 32 bits: at most 2^12 blocks of
  // 2 x 15 x 255 a lane each, well inside them.
  __m128i inner = zero;
  for (; k + 16 <= width; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + k));
    const __m128i halves = _mm_sad_epu8(v, zero);
    const auto block = static_cast<uint64_t>(_mm_cvtsi128_si32(halves)) +
                       static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    bytes += block;
    placed += k * block;
    inner = _mm_add_epi32(inner, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), low_places));
    inner = _mm_add_epi32(inner, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), high_places));
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), inner);
  placed += static_cast<uint64_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
#endif
  for (; k < width; ++k) {
    bytes += line[k];
    placed += k * line[k];
  }
  sum = bytes % kBase;
  weighted = (width * bytes - placed) % kBase;
}

uint32_t adler32_of_lines(const uint8_t* data, size_t width, size_t lines, const uint8_t* same) {
  constexpr uint64_t kBase = 65521;
  uint64_t s1 = 1, s2 = 0;
  uint64_t sum = 0, weighted = 0;  // of the last line: sum of bytes, sum of (width - k) b_k
  for (size_t y = 0; y < lines; ++y) {
    const uint8_t* line = data + y * width;
    if (y == 0 || (!same[y] && std::memcmp(line, line - width, width) != 0)) {
      // The line's own sums, from 0: the sum of its bytes and the sum of (width - k)
      // times byte k, reduced every 2^16 bytes so that 64 bits always hold them.
      sum = weighted = 0;
      if (width <= (size_t{1} << 16)) {
        line_sums(line, width, sum, weighted);
      } else {
        for (size_t k = 0; k < width;) {
          const size_t end = std::min(width, k + (size_t{1} << 16));
          for (; k < end; ++k) {
            sum += line[k];
            weighted += sum;
          }
          sum %= kBase;
          weighted %= kBase;
        }
      }
    }
    s2 = (s2 + (width % kBase) * s1 + weighted) % kBase;
    s1 = (s1 + sum) % kBase;
  }
  return static_cast<uint32_t>((s2 << 16) | s1);
}

}  // namespace

void deflate_lines(const uint8_t* lines, std::size_t line_bytes, std::size_t count,
                   std::string& out) {
  const size_t line = line_bytes, n = line * count;
  const uint8_t* const data = lines;

  out.push_back(static_cast<char>(0x78));  // deflate, 32 KB window
  out.push_back(static_cast<char>(0x01));  // the fastest level's flag
  BitWriter bits(out);
  Block block;
  block.tokens.reserve(kBlockTokens);
  auto add = [&](Token t) {
    block.tokens.push_back(t);
    if (block.tokens.size() == kBlockTokens) {
      write_block(bits, block, false);
      block.tokens.clear();
      block.runs.clear();
    }
  };
  // Lines known to equal the line above, for the checksum.
  std::vector<uint8_t> same(count, 0);
  // The places a match is looked for, the first found of the longest taken: the row
  // above, the byte before (runs), and two, four and eight rows up (hatch patterns).
  size_t candidates[5];
  int candidate_count = 0;
  for (size_t d : {line, size_t{1}, 2 * line, 4 * line, 8 * line})
    if (d <= kWindow) candidates[candidate_count++] = d;
  const bool whole_rows = line >= kMinMatch && line <= kWindow;
  const size_t farthest = *std::max_element(candidates, candidates + candidate_count);

  size_t next_row = 0;  // the start of the first row not yet reached
  for (size_t p = 0; p < n;) {
    if (p >= next_row) {
      // A new row reached (at its start, or inside it after a match ran over).
      next_row = p - p % line + line;
      if (p >= line && whole_rows) {
        // How far the stream from here equals itself a row back: the rest of this
        // row, then whole rows. A row or more of it is taken as one long match, in
        // pieces of at most the longest match, none shorter than the shortest.
        size_t q = p;
        if (std::memcmp(data + p, data + p - line, next_row - p) == 0) {
          q = next_row;
          while (q < n && std::memcmp(data + q, data + q - line, line) == 0) {
            same[q / line] = 1;
            q += line;
          }
        }
        if (q - p >= line) {
          block.runs.push_back({q - p, line});
          add(kRun | static_cast<Token>(block.runs.size() - 1));
          p = q;
          continue;
        }
      }
    }
    const size_t most = std::min(kMaxMatch, n - p);
    size_t best = 0, distance = 0;
    if (most >= 4) {
      // A candidate whose first three bytes differ is passed over at once; past the
      // first rows every candidate lies inside the stream.
      const uint32_t head = load32(data + p) & kFirstThree;
      auto look = [&](auto all_inside) {
        for (int c = 0; c < candidate_count; ++c) {
          const size_t d = candidates[c];
          if ((!decltype(all_inside)::value && d > p) ||
              (load32(data + p - d) & kFirstThree) != head)
            continue;
          const size_t len = 3 + match_length(data + p + 3, data + p - d + 3, most - 3);
          if (len > best) {
            best = len;
            distance = d;
            if (len == most) break;
          }
        }
      };
      if (p >= farthest)
        look(std::true_type{});
      else
        look(std::false_type{});
    }
    if (best >= kMinMatch) {
      add(match_token(best, distance));
      p += best;
    } else {
      add(data[p]);
      ++p;
    }
  }
  write_block(bits, block, true);
  bits.finish();
  const uint32_t adler = adler32_of_lines(data, line, count, same.data());
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((adler >> shift) & 0xFF));
}
