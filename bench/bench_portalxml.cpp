// The portal XML path on a 10 MB message: a TResult_GetFIN_ExchangeRates with enough exchange
// rates for 10 MB of SOAP-encoded text, timed (a) record to document to text, (b) text to
// TXMLDocument, (c) document to record, and (d) pugixml parsing the same text with its default
// options, as the reference. Each reports bytes of text per second. Then (e) parsing and (f)
// saving, ours and pugixml's in every iteration timed apart, with "ours/pugixml" as a counter: our
// speed over pugixml's (pugixml's time over ours) on the same text in the same run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <string>

#include "common/RT_DateTime.h"
#include "portal/KorvanPortalService.h"
#include "portal/PortalStartup.h"
#include "portal/XMLDocument.h"
#include "portal/XMLSerializer.h"

using namespace portal;

namespace {

constexpr size_t kTargetBytes = 10u * 1024u * 1024u;

ComPtr<IResult_GetFIN_ExchangeRates> MakeRecord(int rates) {
  ComPtr<IResult_GetFIN_ExchangeRates> result(NewInstance<TResult_GetFIN_ExchangeRates>()->PortalInterface());
  result->SetMessage("ok");
  result->SetSuccess(1);
  result->SetExecutionDate(EncodeDateTime(2024, 5, 6, 7, 8, 9, 10));
  for (int i = 0; i < rates; ++i) {
    ComPtr<IFIN_ExchangeRate> rate(NewInstance<TFIN_ExchangeRate>()->PortalInterface());
    rate->SetGUID("a1b2c3d4-0000-4000-8000-" + std::to_string(100000000000 + i));
    rate->SetOwnerGUID("owner-" + std::to_string(i % 97));
    rate->SetLastModifiedDate(EncodeDateTime(2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60, i % 1000));
    rate->SetAutoName("Rate " + std::to_string(i) + " & co <daily>");
    rate->SetCurrencyCode(i % 2 ? "EUR" : "CHF");
    rate->SetRate(1.0 + i / 7.0);
    result->AddRecords(rate.Get());
  }
  return result;
}

TPortalSerializable* ObjectOf(IPortalObject* record) {
  TPortalSerializable* object = nullptr;
  record->GetObject(&object);
  return object;
}

std::string RecordToText(IPortalObject* record) {
  ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>("Result"));
  doc->Encoded = true;
  ObjectOf(record)->Serialize(doc.Get());
  ComPtr<TXMLStringSerializer> writer(NewInstance<TXMLStringSerializer>());
  doc->Serialize(writer.Get());
  writer->Flush();
  return std::move(writer->Buffer);
}

ComPtr<TXMLDocument> TextToDocument(const std::string& text) {
  ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>());
  ComPtr<TXMLStringSerializer> reader(NewInstance<TXMLStringSerializer>());
  reader->SetInput(text);
  doc->DeSerialize(reader.Get());
  return doc;
}

struct TMessage {
  ComPtr<IResult_GetFIN_ExchangeRates> Record;
  std::string Text;
  ComPtr<TXMLDocument> Document;
};

// Built once: enough rates for the target size, measured on a sample.
const TMessage& Message() {
  static const TMessage message = [] {
    // The C library raises its threshold for mapping large blocks on their own after the first such
    // block is freed, so whether a parser's large buffers were fresh mappings, paid in page faults
    // on every run, depended on what the process had done before. Fixed here, at the warm state, for
    // both parsers alike.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    PortalEarlyStart();
    const int sample = 1000;
    size_t perRate = RecordToText(MakeRecord(sample).Get()).size() / sample;
    TMessage m;
    m.Record = MakeRecord(static_cast<int>(kTargetBytes / perRate) + 1);
    m.Text = RecordToText(m.Record.Get());
    m.Document = TextToDocument(m.Text);
    return m;
  }();
  return message;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Message().Text.size()));
  state.counters["text_MB"] = static_cast<double>(Message().Text.size()) / (1024.0 * 1024.0);
}

void BM_a_RecordToDocumentToText(benchmark::State& state) {
  const TMessage& m = Message();
  for (auto _ : state) benchmark::DoNotOptimize(RecordToText(m.Record.Get()));
  Report(state);
}

void BM_b_TextToDocument(benchmark::State& state) {
  const TMessage& m = Message();
  for (auto _ : state) benchmark::DoNotOptimize(TextToDocument(m.Text));
  Report(state);
}

void BM_c_DocumentToRecord(benchmark::State& state) {
  const TMessage& m = Message();
  for (auto _ : state) {
    ComPtr<IResult_GetFIN_ExchangeRates> record(NewInstance<TResult_GetFIN_ExchangeRates>()->PortalInterface());
    ObjectOf(record.Get())->DeSerialize(m.Document.Get());
    int32_t count = 0;
    record->GetRecordsCount(count);
    benchmark::DoNotOptimize(count);
  }
  Report(state);
}

void BM_d_PugixmlParse(benchmark::State& state) {
  const TMessage& m = Message();
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(m.Text.data(), m.Text.size());
    if (!result) state.SkipWithError(result.description());
    benchmark::DoNotOptimize(doc.first_child());
  }
  Report(state);
}

// Collects pugixml's saved text.
struct TStringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

std::string DocumentToText(TXMLDocument* doc) {
  ComPtr<TXMLStringSerializer> writer(NewInstance<TXMLStringSerializer>());
  doc->Serialize(writer.Get());
  writer->Flush();
  return std::move(writer->Buffer);
}

using TClock = std::chrono::steady_clock;

void ReportRatio(benchmark::State& state, TClock::duration ours, TClock::duration theirs) {
  Report(state);
  state.counters["ours/pugixml"] = std::chrono::duration<double>(theirs).count() /
                                   std::max(std::chrono::duration<double>(ours).count(), 1e-12);
}

void BM_e_ParseOursOverPugixml(benchmark::State& state) {
  const TMessage& m = Message();
  TClock::duration ours{}, theirs{};
  for (auto _ : state) {
    const TClock::time_point start = TClock::now();
    {
      ComPtr<TXMLDocument> doc = TextToDocument(m.Text);
      benchmark::DoNotOptimize(doc.Get());
    }
    const TClock::time_point parsed = TClock::now();
    {
      pugi::xml_document doc;
      pugi::xml_parse_result result = doc.load_buffer(m.Text.data(), m.Text.size());
      if (!result) state.SkipWithError(result.description());
      benchmark::DoNotOptimize(doc.first_child());
    }
    const TClock::time_point end = TClock::now();
    ours += parsed - start;
    theirs += end - parsed;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  ReportRatio(state, ours, theirs);
}

void BM_f_SaveOursOverPugixml(benchmark::State& state) {
  const TMessage& m = Message();
  pugi::xml_document pugiDoc;
  if (!pugiDoc.load_buffer(m.Text.data(), m.Text.size())) {
    state.SkipWithError("pugixml did not parse the text");
    return;
  }
  TClock::duration ours{}, theirs{};
  for (auto _ : state) {
    const TClock::time_point start = TClock::now();
    benchmark::DoNotOptimize(DocumentToText(m.Document.Get()));
    const TClock::time_point saved = TClock::now();
    {
      TStringWriter writer;
      pugiDoc.save(writer);
      benchmark::DoNotOptimize(writer.Text);
    }
    const TClock::time_point end = TClock::now();
    ours += saved - start;
    theirs += end - saved;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  ReportRatio(state, ours, theirs);
}

BENCHMARK(BM_a_RecordToDocumentToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_b_TextToDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_c_DocumentToRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_d_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_e_ParseOursOverPugixml)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_f_SaveOursOverPugixml)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
