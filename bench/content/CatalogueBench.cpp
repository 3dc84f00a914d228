// Reading a 10,000-item catalogue (about 5 MB of content.json) into the model, side by side with a
// simdjson on-demand pass that visits every value of the same text and with a bare nlohmann parse.

#include "content/model/CatalogueReader.h"
#include "content/model/ContentItem.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <simdjson.h>
#include <string>

namespace {

using podium::ContentItem;
using podium::ContentType;

// Picks words by stepping 3 through the table, wrapping at 8: seed 1 and count 3 take indexes 1, 4
// and 7, giving "горы ocean space". As 3 and 8 share no factor, all eight words come up before one
// repeats. The same seed gives the same text, so runs are comparable.
std::string Words(int seed, int count)
{
    static const char* const words[]
        = { "закат", "горы", "river", "музей", "ocean", "лекция", "история", "space" };
    std::string text;
    for (int index = 0; index < count; ++index)
        text += std::string(index ? " " : "") + words[(seed + index * 3) % 8];
    return text;
}

// Only a path and a size are made up, such as "item1/thumb.jpg"; no file needs to exist.
podium::ContentFile File(int id, const char* name, int64_t size)
{
    return { "item" + std::to_string(id) + "/" + name, size };
}

// A catalogue with the kinds mixed as a real one: mostly images and videos.
std::string MakeCatalogue(int count)
{
    podium::Json list = podium::Json::array();
    for (int id = 1; id <= count; ++id) {
        const ContentType kinds[]
            = { ContentType::Image, ContentType::Image, ContentType::Video, ContentType::Video,
                  ContentType::Audio, ContentType::Model, ContentType::Slideshow, ContentType::Quiz };
        // The remainder picks the kind, so 10,000 items hold 2,500 images, 2,500 videos and 1,250
        // of each other kind.
        const ContentType type = kinds[id % 8];
        ContentItem item(type);
        item.id = id;
        item.ownerId = 17;
        item.author = "Студия " + std::to_string(id % 13);
        item.name.Set("ru", Words(id, 3));
        item.name.Set("en", Words(id + 1, 2));
        item.dir = "item" + std::to_string(id);
        item.tags = { id % 7, id % 11 };
        // id % 9 is 0 to 8, so the day is one digit from 1 to 9 and the fixed zero before it keeps
        // the two-digit form.
        item.timestamp = "2026-11-0" + std::to_string(1 + id % 9) + " 12:00:00";
        switch (type) {
        case ContentType::Image:
            item.image()->info.Set("ru", Words(id, 6));
            item.image()->meta = std::string(76, 'A');
            item.image()->file = File(id, "picture.jpg", 1000000 + id);
            item.image()->thumbnail = File(id, "thumb.jpg", 20000 + id);
            // Every third id is a sphere: id 9 is an image (9 % 8 is 1) and 9 % 3 is 0.
            item.image()->visualMode = id % 3 ? podium::VisualMode::Flat : podium::VisualMode::Sphere;
            break;
        case ContentType::Video:
            item.video()->info.Set("ru", Words(id, 5));
            item.video()->thumbnail = File(id, "thumb.jpg", 20000);
            item.video()->streams = { { podium::VideoQuality::Low, { File(id, "low.mp4", 50000000) } },
                { podium::VideoQuality::High, { File(id, "high.mp4", 150000000) } } };
            item.video()->meta = std::string(44, 'B');
            break;
        case ContentType::Audio:
            item.audio()->files = { File(id, "track.mp3", 4000000) };
            break;
        case ContentType::Model:
            item.model()->position = { 0.5f, -1.25f, 3.0f };
            item.model()->scale = 0.8f;
            item.model()->file = File(id, "model.glb", 8000000);
            item.model()->thumbnail = File(id, "thumb.png", 30000);
            // The second pin keeps its default values, so the text holds both a named and an
            // unnamed pin.
            item.model()->pins.resize(2);
            item.model()->pins[0].name.Set("ru", Words(id, 2));
            break;
        case ContentType::Slideshow:
            // Slideshows have id % 8 equal to 6, so two ids back is an audio item: slideshow 14
            // names audio 12.
            item.slideshow()->audioId = id - 2;
            item.slideshow()->items = { { id - 7, 0 }, { id - 6, 10 }, { id - 5, 20 } };
            break;
        case ContentType::Quiz: {
            podium::QuizQuestion question;
            question.text.Set("ru", Words(id, 4) + "?");
            question.visualId = id - 1;
            question.options.resize(3);
            question.options[1].correct = true;
            for (auto& option : question.options)
                option.text.Set("ru", Words(id, 1));
            // The question is stored twice, which gives each quiz two questions and six options.
            item.quiz()->questions = { question, question };
            break;
        }
        default:
            break;
        }
        // The text comes from the model's own writer, so a change to ToJson also changes the input
        // of the benchmarks that read it.
        list.push_back(item.ToJson());
    }
    return list.dump();
}

// Built on the first call and kept for the whole run, so the benchmarks share one text. Callers
// fetch it ahead of their timed loop, which keeps the building out of the results. The size goes
// to stderr, apart from results printed on stdout.
const std::string& Catalogue()
{
    static const std::string text = [] {
        std::string made = MakeCatalogue(10000);
        std::fprintf(stderr, "catalogue: 10000 items, %zu bytes\n", made.size());
        return made;
    }();
    return text;
}

// Visits and decodes every value, as a reader that keeps everything must at least do.
size_t Walk(simdjson::ondemand::value value)
{
    switch (value.type()) {
    case simdjson::ondemand::json_type::object: {
        // The sum makes the result depend on what was decoded: {"a":"xy"} gives 1 for the key and
        // 2 for the text, so 3.
        size_t count = 0;
        for (auto field : value.get_object()) {
            // unescaped_key decodes escapes, so keys get the same work as string values. On-demand
            // values are read forward and once, hence the key before its value.
            count += std::string_view(field.unescaped_key()).size();
            count += Walk(field.value());
        }
        return count;
    }
    case simdjson::ondemand::json_type::array: {
        size_t count = 0;
        for (auto element : value.get_array())
            count += Walk(element.value());
        return count;
    }
    case simdjson::ondemand::json_type::string:
        return std::string_view(value.get_string()).size();
    case simdjson::ondemand::json_type::number:
        return static_cast<size_t>(static_cast<double>(value.get_double())) & 1;
    case simdjson::ondemand::json_type::boolean:
        return bool(value.get_bool()) ? 1 : 0;
    case simdjson::ondemand::json_type::null:
        return value.is_null() ? 1 : 0;
    }
    return 0;
}

void CatalogueReaderIntoModel(benchmark::State& state)
{
    const std::string& text = Catalogue();
    for (auto _ : state) {
        auto items = podium::CatalogueReader::ReadContentItems(text);
        benchmark::DoNotOptimize(items.data());
        // Freeing the list belongs to the load that replaces it. A large allocation makes the allocator
        // settle its deferred work for those frees here, so it does not land in the next timed read.
        state.PauseTiming();
        // Left to the end of the scope, the items would be freed after ResumeTiming and counted.
        // clear keeps the vector's capacity, so only that one buffer is still freed inside the
        // timing.
        items.clear();
        std::free(std::malloc(1 << 16));
        state.ResumeTiming();
    }
    // Total input bytes over all iterations, from which the library reports a rate: 40 passes over
    // 5,000,000 bytes count as 200,000,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The same read with the previous list freed inside the timing, as a reload in the app does it.
void CatalogueReaderIntoModelWithFree(benchmark::State& state)
{
    const std::string& text = Catalogue();
    // Lives outside the loop, so each assignment frees the list of the pass before, and two lists
    // exist at once until then. The first pass has nothing to free, and the last list goes after
    // the timing.
    std::vector<std::shared_ptr<ContentItem>> previous;
    for (auto _ : state) {
        auto items = podium::CatalogueReader::ReadContentItems(text);
        previous = std::move(items);
        benchmark::DoNotOptimize(previous.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void SimdjsonOnDemandPass(benchmark::State& state)
{
    const std::string& text = Catalogue();
    for (auto _ : state) {
        // Parser and padded copy are made anew in each pass, so their allocation and the copying
        // of the text count too. simdjson needs spare bytes past the end of its input, which
        // padded_string provides. The document refers to both objects, so they must outlive it.
        simdjson::ondemand::parser parser;
        const simdjson::padded_string padded(text);
        simdjson::ondemand::document document = parser.iterate(padded);
        size_t total = 0;
        for (auto element : document.get_array())
            total += Walk(element.value());
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Builds the whole document tree and also destroys it inside the timing, as the document goes out
// of scope in each pass.
void NlohmannParse(benchmark::State& state)
{
    const std::string& text = Catalogue();
    for (auto _ : state) {
        auto document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Writing the list back as content.json text, as the store does after every load.
void CatalogueWriteBack(benchmark::State& state)
{
    // Read once before the loop, so only ToJson and dump are timed.
    const auto items = podium::CatalogueReader::ReadContentItems(Catalogue());
    size_t bytes = 0;
    for (auto _ : state) {
        podium::Json list = podium::Json::array();
        for (const auto& item : items)
            list.push_back(item->ToJson());
        const std::string text = list.dump();
        // The rate is based on the text written, not on the text read. The items do not change, so
        // the size from the last pass holds for all of them.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Benchmarks run in the order registered here by default, each for at least one second of measured
// time.
BENCHMARK(SimdjsonOnDemandPass)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CatalogueReaderIntoModel)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CatalogueReaderIntoModelWithFree)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CatalogueWriteBack)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
