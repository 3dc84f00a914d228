/*
 * Fills a folder with a small working catalogue: media under content/ first, then the JSON command
 * data that describes it under api/. Builder turns a uri into a path, enciphers the written file
 * and makes a reference from its size on disk, so each file goes through write, encipher,
 * reference in that order. Items, playlists and entries refer to each other by plain integer ids
 * written by hand, so changing an item's id means changing those references too. The JSON files
 * are written at the end, so media code that throws leaves earlier JSON untouched.
 */
#include "SampleCatalogue.h"

#include "SampleMedia.h"
#include "SampleModel.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace podium::contentserver {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Shared as the owner by the items and by both the sample and the generated playlists.
constexpr int PublisherId = 100;
// Fixed, so a new run does not change the items' dates; generated playlists compute their own.
constexpr const char* Timestamp = "2026-12-01 10:00:00";

// The JSON library reads a braced list as an object when every element is a pair starting with a
// string, which is how these nested braces become {"dict": {"ru": ..., "en": ...}}. Lists that
// must stay arrays of objects use Json::array below.
Json Text(const std::string& russian, const std::string& english)
{
    return Json { { "dict", { { "ru", russian }, { "en", english } } } };
}

// Goes through a temporary file and a rename, so a reader of path finds either the previous text
// or the new one, not a half-written file.
void WriteJson(const fs::path& path, const Json& value)
{
    // Placed beside the target because a rename cannot cross file systems.
    const fs::path temporary = path.string() + ".tmp";
    {
        // The inner scope closes the stream, and with it flushes the buffered text, before the
        // rename exposes the file.
        std::ofstream file(temporary);
        file << value.dump(2) << "\n";
        if (!file)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

// Takes uris relative to the content folder, the same text that goes into the JSON, so the
// reference and the place on disk cannot drift apart.
class Builder {
public:
    Builder(fs::path folder, const MasterKey& masterKey)
        : _content(folder / "content")
        , _masterKey(masterKey)
    {
    }

    // A catalogue file reference after the file has been written (and perhaps enciphered).
    Json File(const std::string& uri) const
    {
        // Reads the size at the moment of the call and throws if the file does not exist, so a
        // reference cannot be made ahead of its file.
        return Json { { "uri", uri }, { "size", static_cast<int64_t>(fs::file_size(_content / uri)) } };
    }
    fs::path Path(const std::string& uri) const
    {
        // The media writers open their file without creating folders, so the item's folder has to
        // be there before they run.
        fs::create_directories((_content / uri).parent_path());
        return _content / uri;
    }
    std::string EncipherImage(const std::string& uri) const
    {
        // The namespace is spelled out because the member of the same name hides the free function
        // inside this class.
        return contentserver::EncipherImage(_content / uri, _masterKey);
    }
    std::string EncipherModel(const std::string& uri) const
    {
        return contentserver::EncipherModel(_content / uri, _masterKey);
    }

private:
    fs::path _content;
    // A reference, not a copy: the caller's key has to outlive the builder.
    const MasterKey& _masterKey;
};

// Wraps type-specific data in the fields common to all items. The "dir" value repeats the folder
// used in the uris, so item 7 must keep its files under item-7. Empty tags still come out as an
// empty array, not null.
Json Item(int id, const std::string& type, Json name, Json data, std::vector<int> tags = {}, int category = 1)
{
    return Json { { "id", id }, { "owner_id", PublisherId }, { "author", "Студия Подиум" },
        { "name", std::move(name) }, { "type", type }, { "dir", "item-" + std::to_string(id) },
        { "tags", tags }, { "data", std::move(data) }, { "category", category }, { "web_visible", true },
        { "timestamp", Timestamp }, { "childs", Json::array() } };
}

// Writes the picture and its thumbnail from the same pattern, then describes both. An extension
// other than "png" is written as JPEG.
Json ImageItem(const Builder& build, int id, Json name, const std::string& extension, int width, int height,
    int pattern, const std::string& visualMode, const std::string& usage, bool enciphered,
    std::vector<int> tags)
{
    const std::string dir = "item-" + std::to_string(id);
    const std::string uri = dir + "/image." + extension;
    const std::string thumbUri = dir + "/thumbnail.jpg";
    if (extension == "png")
        WritePng(build.Path(uri), width, height, pattern);
    else
        WriteJpeg(build.Path(uri), width, height, pattern);
    // Multiplying before dividing keeps the integer result useful: for 1280 by 640 it gives 256 *
    // 640 / 1280 = 128, while 640 / 1280 alone would be 0.
    WriteJpeg(build.Path(thumbUri), 256, 256 * height / width, pattern);
    Json image { { "info", Text("Пример изображения", "A sample picture") } };
    // Only the full picture is enciphered; the thumbnail stays plain. An item without "meta" is
    // one whose file was left as written.
    if (enciphered)
        image["meta"] = build.EncipherImage(uri);
    // Taken after the enciphering, so the size describes the file as it finally lies on disk.
    image["file"] = build.File(uri);
    image["thumbnail"] = build.File(thumbUri);
    image["visual_mode"] = visualMode;
    image["stereo_mode"] = "Mono";
    image["usage"] = usage;
    return Item(id, "Image", std::move(name), Json { { "image", image } }, std::move(tags));
}

// Callers pass 0 as the audio id for an entry with no sound; item ids start at 1, so 0 matches
// none.
Json Entry(int id, int playlistId, int visualId, int audioId, int sortOrder)
{
    return Json { { "id", id }, { "playlist_id", playlistId }, { "visual_id", visualId },
        { "audio_id", audioId }, { "sort_order", sortOrder } };
}

} // namespace

void GenerateSampleCatalogue(const fs::path& folder, const MasterKey& masterKey, int extraPlaylists)
{
    fs::create_directories(folder / "content");
    fs::create_directories(folder / "api");
    Builder build(folder, masterKey);
    Json items = Json::array();

    items.push_back(
        ImageItem(build, 1, Text("Закат", "Sunset"), "png", 1280, 640, 0, "Flat", "Content", true, { 1 }));
    items.push_back(ImageItem(
        build, 2, Text("Панорама", "Panorama"), "jpg", 2048, 1024, 1, "Sphere", "Content", true, { 1, 2 }));
    // Items 3, 4 and 5 are not shown as entries: playlists name them through cover_id, pause_id
    // and environment_id. They are left plain and untagged.
    items.push_back(
        ImageItem(build, 3, Text("Обложка", "Cover"), "png", 1024, 512, 3, "Flat", "Cover", false, {}));
    items.push_back(
        ImageItem(build, 4, Text("Пауза", "Pause"), "jpg", 1024, 512, 2, "Flat", "Pause", false, {}));
    items.push_back(ImageItem(build, 5, Text("Окружение", "Environment"), "jpg", 2048, 1024, 1, "Sphere",
        "Environment", false, {}));

    {
        const std::string dir = "item-6";
        Json streams = Json::array();
        const struct {
            const char* quality;
            const char* uri;
            int width;
            int height;
        } renditions[]
            = { { "Low", "item-6/video_low.mp4", 320, 180 }, { "High", "item-6/video_high.mp4", 1280, 720 } };
        // Stays true only while every rendition succeeds; after one failure the && skips the
        // remaining ffmpeg runs.
        bool made = true;
        for (const auto& rendition : renditions) {
            made = made && WriteVideo(build.Path(rendition.uri), rendition.width, rendition.height, 4.0);
            if (made)
                streams.push_back(Json { { "quality", rendition.quality },
                    { "files", Json::array({ build.File(rendition.uri) }) } });
        }
        WriteJpeg(build.Path(dir + "/thumbnail.jpg"), 256, 144, 2);
        // The item is added only with both renditions, so without a working ffmpeg the catalogue
        // simply has no item 6.
        if (made) {
            Json video { { "info", Text("Испытательная таблица", "A test pattern") }, { "streams", streams },
                { "is_hls", false }, { "thumbnail", build.File(dir + "/thumbnail.jpg") },
                { "visual_mode", "Flat" }, { "stereo_mode", "Mono" } };
            items.push_back(Item(6, "Video", Text("Видео", "Video"), Json { { "video", video } }, { 2 }, 2));
        }
    }

    WriteWav(build.Path("item-7/tone.wav"), 6.0, 440.0);
    items.push_back(Item(7, "Audio", Text("Тон 440 Гц", "A 440 Hz tone"),
        Json { { "audio", { { "files", Json::array({ build.File("item-7/tone.wav") }) } } } }));

    {
        WriteDemoModel(build.Path("item-8/windmill.gltf"));
        // Done before the JSON below is built, since that reads the file's size.
        const std::string meta = build.EncipherModel("item-8/windmill.gltf");
        WritePng(build.Path("item-8/thumbnail.png"), 256, 256, 3);
        Json model { { "position", { 0.0, -0.05, 0.0 } }, { "rotation_x", -15.0 }, { "rotation_y", 30.0 },
            { "scale", 0.8 }, { "info", Text("Мельница", "A windmill") }, { "meta", meta },
            { "file", build.File("item-8/windmill.gltf") }, { "thumbnail", build.File("item-8/thumbnail.png") },
            { "pins",
                Json::array({ Json { { "position", { 0.0, 0.3, 0.2 } }, { "rotation", { 0.0, 0.0, 0.0 } },
                    { "name", Text("Крылья", "Sails") } } }) } };
        items.push_back(Item(8, "Model", Text("Мельница", "Windmill"), Json { { "model", model } }, { 2 }));
    }

    items.push_back(Item(9, "Slideshow", Text("Слайдшоу", "Slideshow"),
        Json { { "slideshow",
            { { "audio_id", 7 },
                { "items",
                    Json::array({ Json { { "id", 1 }, { "show_time", 0 } },
                        Json { { "id", 2 }, { "show_time", 3 } } }) } } } }));

    {
        Json questions = Json::array();
        questions.push_back(Json { { "text", Text("Что на картинке?", "What is in the picture?") },
            { "visual_id", 1 }, { "audio_id", 0 },
            { "options",
                Json::array({ Json { { "text", Text("Закат", "A sunset") }, { "correct", true } },
                    Json { { "text", Text("Рассвет", "A sunrise") }, { "correct", false } } }) } });
        // Two of the three options are correct here, A and 440 Hz being the same tone, so this
        // question covers multiple right answers.
        questions.push_back(Json { { "text", Text("Какой это звук?", "Which sound is this?") },
            { "visual_id", 0 }, { "audio_id", 7 },
            { "options",
                Json::array({ Json { { "text", Text("Ля", "A") }, { "correct", true } },
                    Json { { "text", Text("До", "C") }, { "correct", false } },
                    Json { { "text", Text("440 Гц", "440 Hz") }, { "correct", true } } }) } });
        items.push_back(Item(10, "Quiz", Text("Квиз", "Quiz"),
            Json { { "quiz", { { "questions", questions }, { "timeLimit", 60 } } } }));
    }

    items.push_back(Item(
        11, "App", Text("Приложение", "App"), Json { { "app", { { "bundle_id", "org.example.viewer" } } } }));

    // The flag from the video block is out of scope here, so the finished list is asked whether
    // item 6 got in.
    const bool hasVideo
        = std::any_of(items.begin(), items.end(), [](const Json& item) { return item["id"] == 6; });
    Json content = Json::array();
    int entryId = 1;
    int order = 1;
    // The playlist order, by item id. Skipping a missing video advances neither counter, so entry
    // ids and sort orders run 1 to 7 with it and 1 to 6 without, with no gap and no entry pointing
    // at an absent item.
    for (int visual : { 1, 6, 8, 9, 10, 2, 11 }) {
        if (visual == 6 && !hasVideo)
            continue;
        // Only the panorama, item 2, is accompanied by the tone, item 7.
        content.push_back(Entry(entryId++, 1, visual, visual == 2 ? 7 : 0, order++));
    }
    Json demo { { "id", 1 }, { "owner_id", PublisherId }, { "author", "Студия Подиум" },
        { "name", Text("Демонстрация", "Demonstration") }, { "type", 0 },
        { "thumbnail", build.File("item-3/thumbnail.jpg") }, { "cover_id", 3 }, { "pause_id", 4 },
        { "environment_id", 5 }, { "info", Text("Всё, что умеет приложение", "Everything the app can show") },
        { "tags", { 1, 2 } }, { "status", 1 }, { "previewable", true },
        { "use_environment_for_content", false }, { "timestamp", Timestamp }, { "content", content } };
    // Goes into the full list but not into the owned one, so its entries are found only in
    // playlists-all.json.
    Json locked { { "id", 2 }, { "owner_id", PublisherId }, { "author", "Студия Подиум" },
        { "name", Text("Каталог: природа", "Catalogue: nature") }, { "type", 0 },
        { "thumbnail", build.File("item-5/thumbnail.jpg") }, { "cover_id", 5 }, { "pause_id", 0 },
        { "environment_id", 0 }, { "info", Text("Доступен для просмотра", "Preview only") },
        { "tags", { 1 } }, { "status", 1 }, { "previewable", true }, { "use_environment_for_content", false },
        { "timestamp", Timestamp },
        { "content", Json::array({ Entry(100, 2, 2, 0, 1), Entry(101, 2, 1, 7, 2) }) } };

    // Json copies its values, so these two lists are independent from here on. Each generated
    // playlist joins "all", and some also join "owned".
    Json owned = Json::array({ demo });
    Json all = Json::array({ demo, locked });
    Json tags = Json::array({ Json { { "id", 1 }, { "name", Text("Природа", "Nature") } },
        Json { { "id", 2 }, { "name", Text("Техника", "Technology") } } });
    // Generated playlists use tag ids 1 to 4, so the two further tags are needed only when there
    // are such playlists.
    if (extraPlaylists > 0) {
        tags.push_back(Json { { "id", 3 }, { "name", Text("История", "History") } });
        tags.push_back(Json { { "id", 4 }, { "name", Text("Искусство", "Art") } });
    }
    static const char* const topics[] = { "Экскурсия", "Лекция", "Мастер-класс", "Обзор", "Путешествие",
        "Выставка", "Урок", "Презентация" };
    static const char* const subjects[] = { "по музею", "о космосе", "по живописи", "городов России",
        "по истории техники", "о море", "по архитектуре", "о северных островах" };
    static const char* const authors[] = { "Студия Подиум", "Анна Петрова", "Борис Иванов", "Музей науки" };
    static const int coverItems[] = { 3, 5, 4 };
    for (int index = 0; index < extraPlaylists; ++index) {
        // Starts far above the two hand-written playlists, whose ids are 1 and 2.
        const int id = 1000 + index;
        // The subject moves on at every second playlist, so index 9 takes topic 1 and subject 4.
        // The pairs repeat after 16 playlists; the number at the end keeps the names distinct.
        const std::string name = std::string(topics[index % 8]) + " " + subjects[(index / 2) % 8] + " №"
            + std::to_string(index + 1);
        std::vector<int> playlistTags { 1 + index % 4 };
        // Every third playlist gets the next tag as well, wrapping round: index 3 has tag 4 and
        // then 1 + 4 % 4 = 1. The two can never be equal.
        if (index % 3 == 0)
            playlistTags.push_back(1 + (index + 1) % 4);
        char timestamp[32];
        // Days stop at 28 so that the date exists in every month; index 13 gives 2026-02-14.
        std::snprintf(
            timestamp, sizeof(timestamp), "2026-%02d-%02d 12:00:00", 1 + index % 12, 1 + index % 28);
        const int cover = coverItems[index % 3];
        // Each playlist takes two entry ids, 10000 and 10001 for index 0, 10002 and 10003 for
        // index 1, so entry ids stay unique across playlists. The thumbnail comes from the chosen
        // cover item, whose file already exists.
        Json playlist { { "id", id }, { "owner_id", PublisherId }, { "author", authors[index % 4] },
            { "name", Text(name, "Playlist " + std::to_string(index + 1)) }, { "type", 0 },
            { "thumbnail", build.File("item-" + std::to_string(cover) + "/thumbnail.jpg") },
            { "cover_id", cover }, { "pause_id", 0 }, { "environment_id", 0 },
            { "info", Text("Пример плейлиста", "A sample playlist") }, { "tags", playlistTags },
            { "status", 1 }, { "previewable", true }, { "use_environment_for_content", false },
            { "timestamp", timestamp },
            { "content",
                Json::array({ Entry(10000 + 2 * index, id, 1 + index % 2, 0, 1),
                    Entry(10001 + 2 * index, id, index % 2 == 0 ? 10 : 9, 0, 2) }) } };
        all.push_back(playlist);
        // Indexes 2, 5, 8 and so on are left out. Six extra playlists thus give 1 + 4 owned ones
        // and 2 + 6 in the full list.
        if (index % 3 != 2)
            owned.push_back(playlist);
    }

    Json previews = Json::array();
    // Iterates by value on purpose: erasing the entries from a reference would also strip them
    // from the full list, which is written further down.
    for (Json playlist : all) {
        playlist.erase("content");
        previews.push_back(playlist);
    }

    WriteJson(folder / "api" / "content.json", items);
    WriteJson(folder / "api" / "playlists.json", owned);
    WriteJson(folder / "api" / "playlists-preview.json", previews);
    // The playlists the server keeps but does not hand out in full: their entries serve the previews.
    WriteJson(folder / "api" / "playlists-all.json", all);
    WriteJson(folder / "api" / "tags.json", tags);
    WriteJson(folder / "api" / "params.json",
        Json { { "console_offline_time", 600 },
            { "content_free_thresholds",
                Json::array({ Json { { "type", 0 }, { "time", 10 } }, Json { { "type", 1 }, { "time", 30 } },
                    Json { { "type", 5 }, { "time", 20 } } }) } });
    // The playlist discount refers to id 1, the demonstration playlist.
    WriteJson(folder / "api" / "billing.json",
        Json { { "balance", 1500.5 },
            { "prices",
                Json::array({ Json { { "type", 0 }, { "category", 1 }, { "price", 5.0 } },
                    Json { { "type", 1 }, { "category", 2 }, { "price", 12.5 } },
                    Json { { "type", 5 }, { "category", 1 }, { "price", 8.0 } },
                    Json { { "type", 6 }, { "category", 1 }, { "price", 10.0 } },
                    Json { { "type", 4 }, { "category", 1 }, { "price", 3.0 } } }) },
            { "discounts",
                { { "user", { { "value", 10 }, { "expired", "" } } },
                    { "playlists",
                        Json::array({ Json { { "id", 1 },
                            { "discount",
                                { { "value", 25 }, { "expired", "2099-01-01 00:00:00" } } } } }) } } } });
    // An array holding a single account; nullptr becomes a JSON null for the token.
    WriteJson(folder / "api" / "accounts.json",
        Json::array({ Json { { "id", 1 }, { "group_id", 2 }, { "group_name", "<Все>" },
            { "login", "7-9990000001" }, { "code", 0 }, { "use_totp", false }, { "name", "Демонстрация" },
            { "info", "" }, { "phone", "+79990000001" }, { "rights", 5 }, { "content_access", 2147483647 },
            { "token", nullptr }, { "console_connections", 1 }, { "date", "2026-12-01" } } }));
}

} // namespace podium::contentserver
