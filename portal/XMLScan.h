// Byte scans of the XML reader over text held in memory: 16 bytes at a time where the processor has
// SSE2, one at a time otherwise, with the same results.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace portal::xmlscan {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters of a name: ASCII letters and digits, "_", "-", ".", ":" and every byte of a
// non-ASCII character.
constexpr bool IsNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
         u == '.' || u == ':' || u >= 0x80;
}

#if defined(__SSE2__)
namespace detail {

inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bytes of v in [lo, lo + count) (count at most 127).
inline __m128i InRange(__m128i v, char lo, int count) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(lo));
  return _mm_cmplt_epi8(_mm_add_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128))),
                        _mm_set1_epi8(static_cast<char>(count - 128)));
}

inline unsigned Mask(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }

}  // namespace detail
#endif

// The first byte from p on that is not a blank; end when there is none.
inline const char* SkipBlanks(const char* p, const char* end) {
  if (p < end && !IsBlank(*p)) return p;
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = detail::Load(p);
    const __m128i spaceOrTab =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
    const __m128i lineBreak =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    const __m128i blank = _mm_or_si128(spaceOrTab, lineBreak);
    const unsigned other = ~detail::Mask(blank) & 0xFFFFu;
    if (other) return p + __builtin_ctz(other);
    p += 16;
  }
#endif
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

// The first byte from p on that is not a name character; end when there is none.
inline const char* NameEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = detail::Load(p);
    const __m128i letter = detail::InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
    // "-", ".", "/", the digits and ":" are one range; "/" is not a name character.
    const __m128i punctuationOrDigit =
        _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), detail::InRange(v, '-', 14));
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmplt_epi8(v, _mm_setzero_si128()));
    const unsigned stop =
        ~detail::Mask(_mm_or_si128(_mm_or_si128(letter, punctuationOrDigit), other)) & 0xFFFFu;
    if (stop) return p + __builtin_ctz(stop);
    p += 16;
  }
#endif
  while (p < end && IsNameChar(*p)) ++p;
  return p;
}

// The first byte from p on that is `a`, `b` or `c`; end when there is none.
inline const char* FindAny(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  while (end - p >= 16) {
    const __m128i v = detail::Load(p);
    const unsigned found = detail::Mask(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc)));
    if (found) return p + __builtin_ctz(found);
    p += 16;
  }
#endif
  while (p < end && *p != a && *p != b && *p != c) ++p;
  return p;
}

// Whether every byte from p up to end is ASCII (below 0x80).
inline bool IsAscii(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 64; p += 64) {
    const __m128i high = _mm_or_si128(_mm_or_si128(detail::Load(p), detail::Load(p + 16)),
                                      _mm_or_si128(detail::Load(p + 32), detail::Load(p + 48)));
    if (detail::Mask(high)) return false;
  }
#endif
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

// How many bytes from p up to end are `c`.
inline size_t Count(const char* p, const char* end, char c) {
  size_t count = 0;
#if defined(__SSE2__)
  const __m128i vc = _mm_set1_epi8(c);
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    // Up to 255 rounds counted in bytes, then summed.
    const ptrdiff_t rounds = (end - p) / 16 < 255 ? (end - p) / 16 : 255;
    __m128i counts = zero;
    for (ptrdiff_t r = 0; r < rounds; ++r, p += 16) counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(detail::Load(p), vc));
    const __m128i sums = _mm_sad_epu8(counts, zero);
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; p < end; ++p) count += *p == c;
  return count;
}

// The block size of Survey's line feed counts.
constexpr size_t kSurveyBlock = 4096;

// What Survey finds in a text.
struct TSurvey {
  bool Ascii = true;     // every byte is below 0x80
  size_t FirstStop = 0;  // the offset of the first `stop` byte; the text's size when there is none
};

// One pass over a text of `size` bytes: whether it is ASCII, where its first `stop` byte is, and
// in `lineFeedsBefore` the line feeds before every multiple of kSurveyBlock bytes within the text
// (entry k: those before byte k * kSurveyBlock), for LineFeeds.
inline TSurvey Survey(const char* text, size_t size, char stop, std::vector<size_t>& lineFeedsBefore) {
  TSurvey survey;
  survey.FirstStop = size;
  bool stopSeen = false;
  size_t lineFeeds = 0;
  lineFeedsBefore.clear();
  lineFeedsBefore.reserve(size / kSurveyBlock + 1);
  lineFeedsBefore.push_back(0);
  size_t at = 0;
  for (; size - at >= kSurveyBlock; at += kSurveyBlock) {
    const char* p = text + at;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i stopByte = _mm_set1_epi8(stop);
    __m128i high = zero;
    __m128i stops = zero;
    // Two rounds of 128 loads, each counting in bytes (at most 128 per lane), then summed.
    for (int round = 0; round < 2; ++round) {
      __m128i counts = zero;
      for (size_t r = 0; r < kSurveyBlock / 32; ++r, p += 16) {
        const __m128i v = detail::Load(p);
        high = _mm_or_si128(high, v);
        stops = _mm_or_si128(stops, _mm_cmpeq_epi8(v, stopByte));
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lineFeed));
      }
      const __m128i sums = _mm_sad_epu8(counts, zero);
      lineFeeds += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
    if (detail::Mask(high)) survey.Ascii = false;
    const bool stopInBlock = detail::Mask(stops) != 0;
#else
    bool stopInBlock = false;
    for (size_t i = 0; i < kSurveyBlock; ++i) {
      const unsigned char u = static_cast<unsigned char>(p[i]);
      if (u >= 0x80) survey.Ascii = false;
      stopInBlock |= p[i] == stop;
      lineFeeds += p[i] == '\n';
    }
#endif
    if (stopInBlock && !stopSeen) {
      stopSeen = true;
      survey.FirstStop = at + static_cast<size_t>(static_cast<const char*>(std::memchr(text + at, stop, kSurveyBlock)) -
                                                 (text + at));
    }
    lineFeedsBefore.push_back(lineFeeds);
  }
  for (; at < size; ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80) survey.Ascii = false;
    if (text[at] == stop && !stopSeen) {
      stopSeen = true;
      survey.FirstStop = at;
    }
  }
  return survey;
}

// The line feeds from byte `from` up to byte `to` of a text that Survey has seen, from its counts.
inline size_t LineFeeds(const char* text, size_t from, size_t to, const std::vector<size_t>& lineFeedsBefore) {
  if (to - from < 2 * kSurveyBlock) return Count(text + from, text + to, '\n');
  const size_t first = (from + kSurveyBlock - 1) / kSurveyBlock;  // the whole blocks in between
  const size_t last = to / kSurveyBlock;
  return Count(text + from, text + first * kSurveyBlock, '\n') + (lineFeedsBefore[last] - lineFeedsBefore[first]) +
         Count(text + last * kSurveyBlock, text + to, '\n');
}

}  // namespace portal::xmlscan
