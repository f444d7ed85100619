// SPDX-License-Identifier: MIT
#include "drawing/pdf/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <type_traits>

#include "io/text_encoding.h"
#include "drawing/pdf/helvetica.h"
#include "io/sha256.h"

namespace kelvara::preview {
namespace {

// The content stream of a page, as it is made.
class ContentText {
 public:
  std::string text;

  ContentText& operator<<(std::string_view s) {
    text += s;
    return *this;
  }
  ContentText& operator<<(char c) {
    text += c;
    return *this;
  }
  ContentText& Number(double v) {
    AppendCoordinate(text, v);
    return *this;
  }
  // "x y" of a point.
  ContentText& Point(double x, double y) {
    AppendCoordinate(text, x);
    text += ' ';
    AppendCoordinate(text, y);
    return *this;
  }
  // The colour's three components, 0 to 1.
  ContentText& Rgb(const Colour& c) {
    static const std::array<std::string, 256> kComponents = [] {
      std::array<std::string, 256> components;
      for (int v = 0; v < 256; ++v) components[static_cast<std::size_t>(v)] = CoordinateText(v / 255.0);
      return components;
    }();
    text += kComponents[c.r];
    text += ' ';
    text += kComponents[c.g];
    text += ' ';
    text += kComponents[c.b];
    return *this;
  }
  ContentText& Pen(const ScenePen& p) {
    Number(p.width) << " w " << (p.round_cap ? "1 J 1 j " : "0 J 0 j ");
    Rgb(p.colour) << " RG\n";
    return *this;
  }
  // A circle as four Bézier arcs, as a closed subpath.
  ContentText& Circle(const ScenePoint& c, double r) {
    constexpr double k = 0.5522847498;  // control distance of a quarter circle
    const double d = r * k;
    Point(c.x + r, c.y) << " m\n";
    Point(c.x + r, c.y + d) << ' ';
    Point(c.x + d, c.y + r) << ' ';
    Point(c.x, c.y + r) << " c\n";
    Point(c.x - d, c.y + r) << ' ';
    Point(c.x - r, c.y + d) << ' ';
    Point(c.x - r, c.y) << " c\n";
    Point(c.x - r, c.y - d) << ' ';
    Point(c.x - d, c.y - r) << ' ';
    Point(c.x, c.y - r) << " c\n";
    Point(c.x + d, c.y - r) << ' ';
    Point(c.x + r, c.y - d) << ' ';
    Point(c.x + r, c.y) << " c\nh\n";
    return *this;
  }
  // A literal string of WinAnsi bytes: parentheses and backslashes escaped,
  // bytes outside printable ASCII as octal escapes.
  ContentText& Literal(std::string_view bytes) {
    text += '(';
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (ch == '(' || ch == ')' || ch == '\\') {
        text += '\\';
        text += ch;
      } else if (b < 0x20 || b >= 0x7F) {
        char octal[5];
        std::snprintf(octal, sizeof octal, "\\%03o", b);
        text += octal;
      } else {
        text += ch;
      }
    }
    text += ')';
    return *this;
  }
};

// The name of the graphics state that sets alpha `a` for filling and stroking.
std::string AlphaState(std::uint8_t a) { return "/A" + std::to_string(a); }

// A text string for the information dictionary: UTF-16BE with its byte
// order mark, in hexadecimal.
std::string HexTextString(std::string_view utf8) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  auto unit = [&](std::uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(u >> shift) & 15];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t c = NextCharacter(utf8, &i);
    if (c < 0x20) c = ' ';
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out + ">";
}

// Calls paint(alpha) for each alpha an item paints with, in the order it
// paints: the one home of which alphas an item uses, for the content and
// for CollectAlphas alike.
template <class Paint>
void ForEachAlpha(const SceneItem& item, Paint paint) {
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, SceneLines>) {
          paint(it.pen.colour.a);
        } else if constexpr (std::is_same_v<T, SceneDots> || std::is_same_v<T, SceneFill> ||
                             std::is_same_v<T, SceneBlocks>) {
          paint(it.fill.a);
        } else if constexpr (std::is_same_v<T, ScenePolygon>) {
          if (it.corners.empty()) return;
          paint(it.fill.a);
          paint(it.pen.colour.a);
        } else if constexpr (std::is_same_v<T, SceneCircle>) {
          paint(it.pen.colour.a);
        } else if constexpr (std::is_same_v<T, SceneText>) {
          paint(it.colour.a);
        }
      },
      item);
}

bool Translucent(std::uint8_t a) { return a != 0 && a != 255; }

// The content stream of one page; `alphas` collects the alpha values used.
std::string PageContent(const Scene& page, std::set<std::uint8_t>* alphas) {
  ContentText s;
  // Scene coordinates: origin at the top left, y downward.
  s << "1 0 0 -1 0 ";
  s.Number(page.height) << " cm\n";
  // Runs `paint` between q and Q with the alpha set, unless it paints nothing.
  auto with_alpha = [&](std::uint8_t a, auto paint) {
    if (a == 0) return;
    s << "q\n";
    if (a != 255) s << AlphaState(a) << " gs\n";
    paint();
    s << "Q\n";
  };
  for (const SceneItem& item : page.items) {
    ForEachAlpha(item, [&](std::uint8_t a) {
      if (Translucent(a)) alphas->insert(a);
    });
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, SceneLines>) {
            with_alpha(it.pen.colour.a, [&] {
              s.Pen(it.pen);
              for (const auto& seg : it.segments) {
                s.Point(seg[0].x, seg[0].y) << " m ";
                s.Point(seg[1].x, seg[1].y) << " l\n";
              }
              s << "S\n";
            });
          } else if constexpr (std::is_same_v<T, SceneDots>) {
            with_alpha(it.fill.a, [&] {
              s.Rgb(it.fill) << " rg\n";
              for (const ScenePoint& c : it.centres) s.Circle(c, it.radius);
              s << "f\n";
            });
          } else if constexpr (std::is_same_v<T, SceneFill>) {
            with_alpha(it.fill.a, [&] {
              s.Rgb(it.fill) << " rg\n";
              s.Point(it.rect.left, it.rect.top) << ' ';
              s.Point(it.rect.width, it.rect.height) << " re f\n";
            });
          } else if constexpr (std::is_same_v<T, SceneBlocks>) {
            with_alpha(it.fill.a, [&] {
              s.Rgb(it.fill) << " rg\n";
              for (const SceneRect& r : it.rects) {
                s.Point(r.left, r.top) << ' ';
                s.Point(r.width, r.height) << " re\n";
              }
              s << "f\n";
            });
          } else if constexpr (std::is_same_v<T, ScenePolygon>) {
            if (it.corners.empty()) return;
            ContentText path;
            for (std::size_t i = 0; i < it.corners.size(); ++i) {
              path.Point(it.corners[i].x, it.corners[i].y) << (i == 0 ? " m\n" : " l\n");
            }
            path << "h\n";
            with_alpha(it.fill.a, [&] { s.Rgb(it.fill) << " rg\n" << path.text << "f\n"; });
            with_alpha(it.pen.colour.a, [&] { s.Pen(it.pen) << path.text << "S\n"; });
          } else if constexpr (std::is_same_v<T, SceneCircle>) {
            with_alpha(it.pen.colour.a, [&] { s.Pen(it.pen).Circle(it.centre, it.radius) << "S\n"; });
          } else if constexpr (std::is_same_v<T, SceneText>) {
            with_alpha(it.colour.a, [&] {
              // The text matrix turns the page's y back upward for the glyphs.
              s << "BT\n" << (it.font.bold ? "/F2 " : "/F1 ");
              s.Number(it.font.pixel_size) << " Tf\n";
              s.Rgb(it.colour) << " rg\n1 0 0 -1 ";
              s.Point(it.baseline.x, it.baseline.y) << " Tm\n";
              const bool plain =
                  std::all_of(it.text.begin(), it.text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
              s.Literal(plain ? std::string_view(it.text) : std::string_view(WinAnsiText(it.text)));
              s << " Tj\nET\n";
            });
          }
        },
        item);
  }
  return std::move(s.text);
}

// The bytes compressed with zlib (the FlateDecode filter's format).
std::string Compressed(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string Ref(std::size_t number) { return std::to_string(number) + " 0 R"; }

// The objects before the pages, in this order.
enum FixedObject : std::size_t { kCatalog = 1, kPageTree, kInfo, kRegularFont, kBoldFont, kResources, kFirstPage };

}  // namespace

void CollectAlphas(const Scene& page, std::set<std::uint8_t>* alphas) {
  for (const SceneItem& item : page.items) {
    ForEachAlpha(item, [&](std::uint8_t a) {
      if (Translucent(a)) alphas->insert(a);
    });
  }
}

// The document's bytes go to the stream in order, each object's offset and
// the digest of all of them kept for the cross-reference table and the
// identifier. A page's content is made by the caller's thread and
// compressed by a worker; the pages are written in their order as their
// compression ends, at most kInFlight of them waiting.
class PdfWriter::Impl {
 public:
  Impl(std::ostream& out, std::size_t page_count, const std::set<std::uint8_t>& alphas)
      : out_(out), page_count_(page_count), alphas_(alphas), offsets_(kFirstPage + 2 * page_count, 0) {}

  ~Impl() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void Put(std::string_view bytes) {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    digest_.Update(bytes);
    written_ += bytes.size();
  }

  void WriteObject(std::size_t number, std::string_view body) {
    offsets_[number] = written_;
    Put(std::to_string(number) + " 0 obj\n");
    Put(body);
    Put("\nendobj\n");
  }

  void WriteStream(std::size_t number, const std::string& content, const std::string& packed) {
    // Not compressed (zlib failed): the stream as it is.
    const std::string& bytes = packed.empty() ? content : packed;
    std::string dictionary = "<< /Length " + std::to_string(bytes.size()) +
                             (packed.empty() ? std::string(" >>") : std::string(" /Filter /FlateDecode >>"));
    offsets_[number] = written_;
    Put(std::to_string(number) + " 0 obj\n" + dictionary + "\nstream\n");
    Put(bytes);
    Put("\nendstream\nendobj\n");
  }

  // The beginning of the document, up to the first page.
  void Begin(std::string_view title, std::string_view producer) {
    // The header; the comment of bytes above 127 marks the file as binary.
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    WriteObject(kCatalog, "<< /Type /Catalog /Pages " + Ref(kPageTree) + " >>");
    std::string kids;
    for (std::size_t i = 0; i < page_count_; ++i) {
      if (i > 0) kids += ' ';
      kids += Ref(kFirstPage + i);
    }
    WriteObject(kPageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count_) + " >>");
    WriteObject(kInfo, "<< /Title " + HexTextString(title) + " /Producer " + HexTextString(producer) + " >>");
    WriteObject(kRegularFont, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    WriteObject(kBoldFont, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    std::string states;
    for (const std::uint8_t a : alphas_) {
      const std::string v = CoordinateText(a / 255.0);
      states += ' ' + AlphaState(a) + " << /Type /ExtGState /ca " + v + " /CA " + v + " >>";
    }
    WriteObject(kResources, "<< /Font << /F1 " + Ref(kRegularFont) + " /F2 " + Ref(kBoldFont) + " >>" +
                                (states.empty() ? std::string() : " /ExtGState <<" + states + " >>") + " >>");
  }

  void AddPage(Scene page) {
    const std::size_t index = added_++;
    if (index >= page_count_) return;  // more pages than announced: Finish says so
    Job job;
    job.index = index;
    job.page = "<< /Type /Page /Parent " + Ref(kPageTree) + " /MediaBox [0 0 " + CoordinateText(page.width) + ' ' +
               CoordinateText(page.height) + "] /Resources " + Ref(kResources) + " /Contents " +
               Ref(ContentObject(index)) + " >>";
    job.scene = std::move(page);
    StartWorkers();
    std::unique_lock<std::mutex> lock(mutex_);
    WriteCompressed(lock);
    while (jobs_.size() >= kInFlight) {
      SettleFront(lock);
      WriteCompressed(lock);
    }
    jobs_.push_back(std::move(job));
    work_.notify_one();
  }

  Status Finish() {
    if (added_ != page_count_) {
      return Status::Error("the document announced " + std::to_string(page_count_) + " pages and was given " +
                           std::to_string(added_));
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!jobs_.empty()) {
        SettleFront(lock);
        WriteCompressed(lock);
      }
      if (unannounced_) return Status::Error("a page paints with an alpha the document did not announce");
    }
    // The cross-reference table and the trailer.
    const std::size_t xref = written_;
    // The identifier: the first half of the SHA-256 of everything before it.
    const std::string id = HexDigest(digest_.Finish()).substr(0, 32);
    const std::size_t count = offsets_.size() - 1;
    std::string tail = "xref\n0 " + std::to_string(count + 1) + "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n <= count; ++n) {
      char line[21];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[n]);
      tail += line;
    }
    tail += "trailer\n<< /Size " + std::to_string(count + 1) + " /Root " + Ref(kCatalog) + " /Info " + Ref(kInfo) +
            " /ID [<" + id + "> <" + id + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    out_.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    return Status::Ok();
  }

 private:
  // Pages waiting to be compressed or written, at most this many.
  static constexpr std::size_t kInFlight = 8;

  struct Job {
    std::size_t index = 0;
    std::string page;     // the page object's dictionary
    Scene scene;          // until its content is made
    std::string content;  // the content stream, uncompressed
    std::string packed;   // compressed (empty where zlib failed)
    bool taken = false;
    bool compressed = false;  // content and packed are made
  };

  std::size_t ContentObject(std::size_t index) const { return kFirstPage + page_count_ + index; }

  void StartWorkers() {
    if (!workers_.empty()) return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned k = 0; k < std::min(cores, 4u); ++k) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had
      }
    }
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] {
        return stopping_ || std::any_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.taken; });
      });
      if (stopping_) return;
      Compress(*std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.taken; }), lock);
    }
  }

  // Makes the page's content and compresses it, with the lock released
  // meanwhile. Only this thread takes the job; only the caller's thread
  // removes jobs, and only compressed ones, so the job stays where it is.
  void Compress(Job& job, std::unique_lock<std::mutex>& lock) {
    job.taken = true;
    lock.unlock();
    std::set<std::uint8_t> used;
    std::string content = PageContent(job.scene, &used);
    job.scene = Scene{};
    std::string packed = Compressed(content);
    lock.lock();
    for (const std::uint8_t a : used) unannounced_ = unannounced_ || alphas_.count(a) == 0;
    job.content = std::move(content);
    job.packed = std::move(packed);
    job.compressed = true;
    done_.notify_all();
  }

  // Sees the first page in the queue compressed: here, when no worker has
  // taken it yet, else by waiting for its worker.
  void SettleFront(std::unique_lock<std::mutex>& lock) {
    Job& front = jobs_.front();
    if (front.compressed) return;
    if (!front.taken) {
      Compress(front, lock);
      return;
    }
    done_.wait(lock, [&] { return front.compressed; });
  }

  // Writes the compressed pages at the front of the queue, in their order.
  void WriteCompressed(std::unique_lock<std::mutex>& lock) {
    while (!jobs_.empty() && jobs_.front().compressed) {
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      WriteObject(kFirstPage + job.index, job.page);
      WriteStream(ContentObject(job.index), job.content, job.packed);
      lock.lock();
    }
  }

  std::ostream& out_;
  const std::size_t page_count_;
  const std::set<std::uint8_t> alphas_;
  std::vector<std::size_t> offsets_;  // of object n at offsets_[n]
  Sha256 digest_;
  std::size_t written_ = 0;
  std::size_t added_ = 0;
  bool unannounced_ = false;

  std::mutex mutex_;
  std::condition_variable work_;  // a page to compress, or the end
  std::condition_variable done_;  // a page compressed or written
  std::deque<Job> jobs_;          // in the order of the pages
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

PdfWriter::PdfWriter(std::ostream& out, std::size_t page_count, const std::set<std::uint8_t>& alphas,
                     std::string_view title, std::string_view producer)
    : impl_(std::make_unique<Impl>(out, page_count, alphas)) {
  impl_->Begin(title, producer);
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::AddPage(Scene page) { impl_->AddPage(std::move(page)); }

Status PdfWriter::Finish() { return impl_->Finish(); }

std::string PdfDocument(const std::vector<Scene>& pages, std::string_view title, std::string_view producer) {
  std::set<std::uint8_t> alphas;
  for (const Scene& page : pages) CollectAlphas(page, &alphas);
  std::ostringstream out;
  PdfWriter writer(out, pages.size(), alphas, title, producer);
  for (const Scene& page : pages) writer.AddPage(page);  // a copy for the worker
  static_cast<void>(writer.Finish());
  return out.str();
}

}  // namespace kelvara::preview
