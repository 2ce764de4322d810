// A PDF reader of the test's own, enough for files of image pages: the
// cross-reference table checked against the objects it points at, every
// object's dictionary text and stream bytes, and the page objects in the
// order of the page tree.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace crv::test {

struct PdfObject {
  std::string dict;  // text from "obj" up to "stream" or "endobj"
  std::vector<uint8_t> stream;
};

struct PdfWalk {
  bool ok = false;
  std::string reason;
  std::map<int, PdfObject> objects;
  std::vector<int> pages;  // object numbers, in the order of /Kids

  const PdfObject* Get(int n) const {
    auto it = objects.find(n);
    return it == objects.end() ? nullptr : &it->second;
  }
  // The numbers of an array entry such as /MediaBox [ 0 0 77.5 62.5 ].
  static std::vector<double> Numbers(const std::string& dict, const std::string& key) {
    std::vector<double> out;
    const size_t at = dict.find(key + " [");
    if (at == std::string::npos) return out;
    const char* p = dict.c_str() + at + key.size() + 2;
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
      out.push_back(v);
      p = end;
    }
    return out;
  }
};

inline PdfWalk WalkPdf(const std::vector<uint8_t>& bytes) {
  PdfWalk w;
  const std::string s(bytes.begin(), bytes.end());
  auto fail = [&](const std::string& why) {
    w.ok = false;
    w.reason = why;
    return w;
  };
  if (s.rfind("%PDF-1.", 0) != 0) return fail("no header");
  const size_t sx = s.rfind("startxref");
  if (sx == std::string::npos || s.find("%%EOF", sx) == std::string::npos)
    return fail("no startxref / %%EOF");
  const size_t xref = std::strtoull(s.c_str() + sx + 9, nullptr, 10);
  if (s.compare(xref, 4, "xref") != 0) return fail("startxref does not point at xref");
  char* p = nullptr;
  const long first = std::strtol(s.c_str() + xref + 4, &p, 10);
  const long count = std::strtol(p, &p, 10);
  while (*p == ' ' || *p == '\r' || *p == '\n') ++p;
  const size_t table = size_t(p - s.c_str());
  for (long i = 0; i < count; ++i) {
    const std::string entry = s.substr(table + size_t(i) * 20, 20);
    if (entry.size() != 20 || entry[17] == 'f') continue;
    if (entry[17] != 'n') return fail("bad xref entry " + std::to_string(i));
    const size_t at = std::strtoull(entry.c_str(), nullptr, 10);
    const int num = int(first + i);
    const std::string head = std::to_string(num) + " 0 obj";
    if (s.compare(at, head.size(), head) != 0)
      return fail("xref entry " + std::to_string(num) + " misses its object");
    const size_t end = s.find("endobj", at);
    if (end == std::string::npos) return fail("object without endobj");
    PdfObject o;
    const size_t st = s.find("stream", at);
    if (st != std::string::npos && st < end) {
      o.dict = s.substr(at + head.size(), st - at - head.size());
      size_t data = st + 6;
      if (s[data] == '\r') ++data;
      if (s[data] == '\n') ++data;
      const size_t stop = s.find("endstream", data);
      if (stop == std::string::npos) return fail("stream without endstream");
      o.stream.assign(bytes.begin() + long(data), bytes.begin() + long(stop));
    } else {
      o.dict = s.substr(at + head.size(), end - at - head.size());
    }
    w.objects[num] = std::move(o);
  }
  // Streams end with an end-of-line before "endstream": trim it by /Length.
  const std::regex lengthRef(R"(/Length (\d+) 0 R)"), lengthNum(R"(/Length (\d+)[^ 0-9])");
  for (auto& [num, o] : w.objects) {
    if (o.stream.empty()) continue;
    std::smatch m;
    size_t length = 0;
    if (std::regex_search(o.dict, m, lengthRef)) {
      const PdfObject* l = w.Get(std::stoi(m[1]));
      if (!l) return fail("missing /Length object");
      length = std::strtoull(l->dict.c_str(), nullptr, 10);
    } else if (std::regex_search(o.dict, m, lengthNum)) {
      length = std::stoull(m[1]);
    }
    if (length > o.stream.size()) return fail("stream shorter than its /Length");
    o.stream.resize(length);
  }
  // The page tree: the catalog's /Pages and its /Kids in order.
  for (const auto& [num, o] : w.objects) {
    if (o.dict.find("/Type /Pages") == std::string::npos) continue;
    const std::regex kid(R"((\d+) 0 R)");
    const size_t kids = o.dict.find("/Kids [");
    const size_t close = o.dict.find(']', kids);
    const std::string list = o.dict.substr(kids + 7, close - kids - 7);
    for (std::sregex_iterator it(list.begin(), list.end(), kid), e; it != e; ++it)
      w.pages.push_back(std::stoi((*it)[1]));
  }
  for (int n : w.pages) {
    const PdfObject* o = w.Get(n);
    if (!o || o->dict.find("/Type /Page") == std::string::npos) return fail("a kid is no page");
  }
  w.ok = true;
  return w;
}

}  // namespace crv::test
