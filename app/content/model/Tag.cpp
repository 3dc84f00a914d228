/*
 * Reads and writes a tag while keeping a null name apart from an empty one. A missing "name"
 * leaves the default empty text, null clears it, and an object fills it from "dict".
 */
#include "content/model/Tag.h"

#include <stdexcept>

namespace podium {

std::string Tag::Serialize() const
{
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name ? name->ToJson() : Json(nullptr);
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::shared_ptr<Tag> Tag::FromJson(const Json& object)
{
    if (!object.is_object())
        throw std::invalid_argument(std::string("A tag is a JSON ") + object.type_name());
    auto tag = std::make_shared<Tag>();
    ReadMember(object, "id", tag->id);
    const auto found = object.find("name");
    if (found == object.end())
        return tag;
    if (found->is_null()) {
        tag->name.reset();
        return tag;
    }
    if (!found->is_object())
        throw std::invalid_argument("A tag's \"name\" is not a localised text");
    const auto dict = found->find("dict");
    // A name object without translations stays an empty text, not a null name.
    if (dict == found->end() || dict->is_null())
        return tag;
    if (!dict->is_object())
        throw std::invalid_argument("A tag's \"dict\" is not an object");
    // `name` can be dereferenced because a new Tag starts with an engaged, empty text. A
    // translation that is neither null nor a string makes get throw.
    for (const auto& [language, text] : dict->items()) {
        if (text.is_null())
            tag->name->Set(language, std::nullopt);
        else
            tag->name->Set(language, text.get<std::string>());
    }
    return tag;
}

} // namespace podium
