// Reading and checking skeleton JSON (the format is in skeleton_data.h and
// docs/skeletons.md). Every problem is reported once, as
// "<file>: <JSON pointer>: <problem>", and nothing half-read is returned.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/anim/skeleton_data.h"
#include "engine/resources/field_traits.h"
#include "engine/resources/json_text.h"
#include "engine/resources/record_type.h"
#include "engine/resources/resource_paths.h"

namespace engine {

namespace {

using nlohmann::json;

/// The only format version this build reads.
constexpr int kFormatVersion = 1;

// Limits that Number can put on a value. NonNegative lets 0 through, as for a cross-fade of no
// length; Positive refuses it, as for an attachment width, where 0 in the data already means "not
// given".
enum class Range { Any, NonNegative, Positive };

// Walks the JSON once and fills a SkeletonData as it goes. Each step returns false at the first
// problem and the callers pass that straight up, so error_ keeps the message of the deepest check.
// path_ holds the JSON pointer of the value being read and is moved only through Scope.
class SkeletonReader {
public:
    SkeletonReader(std::string_view source, std::string& error) : source_(source), error_(error) {}

    // On false, `out` may be partly filled and must be dropped by the caller.
    bool Read(const json& root, SkeletonData& out) {
        if (!IsObject(root)) return false;
        if (!Keys(root, {"version", "bones", "slots", "events", "mix", "animations"})) return false;
        if (root.contains("version")) {
            Scope s(*this, "version");
            const json& v = root["version"];
            // The type is tested first, so the conversion only sees integers; 1.0 is a
            // floating-point number in JSON terms and is refused. A file without "version" is
            // accepted.
            if (!v.is_number_integer() || v.get<long long>() != kFormatVersion)
                return Fail("unsupported version " + DescribeJson(v) +
                            " (this build reads version " + std::to_string(kFormatVersion) + ")");
        }
        if (!root.contains("bones"))
            return Fail("missing \"bones\": a skeleton needs at least one bone");
        // The order is needed because names are turned into indices on the spot: slots look up
        // bones, animations look up bones, slots and events, and mix pairs look up animations. It
        // does not depend on the order of the keys in the file.
        return ReadBones(root["bones"], out) && ReadSlots(root, out) && ReadEvents(root, out) &&
               ReadAnimations(root, out) && ReadMix(root, out);
    }

private:
    // --- Pointer and messages ---
    class Scope {
    public:
        // Remembers the length of the pointer before adding its own segment, so leaving the block
        // cuts path_ back to what the enclosing scope had. Scopes must therefore end in reverse
        // order, which local variables do by themselves.
        Scope(SkeletonReader& r, std::string_view key) : r_(r), size_(r.path_.size()) {
            r_.path_ += PointerSegment(key);
        }
        Scope(SkeletonReader& r, size_t index) : r_(r), size_(r.path_.size()) {
            r_.path_ += PointerSegment(index);
        }
        ~Scope() { r_.path_.resize(size_); }
        // A copy would cut path_ a second time, at a moment when the remembered length may no
        // longer fit.
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SkeletonReader& r_;
        size_t size_;
    };

    // Returns false in every case, so a check can be written as "condition || Fail(message)" and
    // gives true exactly when the condition holds. Call it while the Scope of the faulty value is
    // alive: the message is built from path_ before the scopes of the returning block are undone.
    bool Fail(std::string_view problem) {
        error_ = LocatedError(source_, path_, problem);
        return false;
    }

    bool IsObject(const json& v) { return v.is_object() || Fail(ExpectedButGot("an object", v)); }
    bool IsArray(const json& v) { return v.is_array() || Fail(ExpectedButGot("an array", v)); }

    // Stops at the first key that is not in `allowed`. The object check must come before this
    // call, as the callers do with IsObject.
    bool Keys(const json& object, std::initializer_list<std::string_view> allowed) {
        for (const auto& [key, value] : object.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            // Makes the pointer end at the unknown key itself rather than at the object holding
            // it.
            Scope s(*this, key);
            return Fail("unknown key \"" + key + "\" (expected one of: " + list + ")");
        }
        return true;
    }

    /// Reads object[key] into `out` when present; `out` keeps its default otherwise.
    bool Number(const json& object, std::string_view key, float& out, Range range = Range::Any) {
        // An absent key counts as success, so a caller that needs the value has to test for its
        // presence separately.
        auto it = object.find(key);
        if (it == object.end()) return true;
        Scope s(*this, key);
        if (!it->is_number()) return Fail(ExpectedButGot("a number", *it));
        double v = it->get<double>();
        // The limits are checked on the double, before it is narrowed to float. The bound of 1e9
        // also turns away finite numbers that are too large, such as 2e9.
        if (!std::isfinite(v) || std::fabs(v) > 1e9)
            return Fail("expected a finite number, got " + DescribeJson(*it));
        if (range == Range::NonNegative && v < 0)
            return Fail("must not be negative, got " + DescribeJson(*it));
        if (range == Range::Positive && v <= 0)
            return Fail("must be greater than 0, got " + DescribeJson(*it));
        // Assigned only after the checks, so a refused number leaves the default in place.
        out = static_cast<float>(v);
        return true;
    }

    bool Integer(const json& object, std::string_view key, int& out) {
        auto it = object.find(key);
        if (it == object.end()) return true;
        Scope s(*this, key);
        // The shared field parser wants a context and a place for its message; the message is
        // passed on through Fail, which adds the file and the pointer.
        DataLoadContext ctx;
        std::string problem;
        return FieldTraits<int>::Parse(*it, out, ctx, problem) || Fail(problem);
    }

    // `required` rules out both a missing key and an empty text. Without it both are accepted, and
    // a missing key leaves `out` as it was, which event keys use to keep the default payload.
    bool String(const json& object, std::string_view key, std::string& out, bool required) {
        auto it = object.find(key);
        // Reported before the key's scope is opened, so the pointer names the object that lacks
        // the key.
        if (it == object.end()) return !required || Fail("missing \"" + std::string(key) + "\"");
        Scope s(*this, key);
        if (!it->is_string()) return Fail(ExpectedButGot("a string", *it));
        out = it->get<std::string>();
        if (required && out.empty()) return Fail("must not be empty");
        return true;
    }

    // Absent keeps the colour already in `out`, white for a new slot.
    bool ColorValue(const json& object, std::string_view key, Color& out) {
        auto it = object.find(key);
        if (it == object.end()) return true;
        Scope s(*this, key);
        DataLoadContext ctx;
        std::string problem;
        return FieldTraits<Color>::Parse(*it, out, ctx, problem) || Fail(problem);
    }

    // --- Skeleton parts ---
    bool ReadBones(const json& bones, SkeletonData& out) {
        Scope s(*this, "bones");
        if (!IsArray(bones)) return false;
        if (bones.empty()) return Fail("a skeleton needs at least one bone");
        for (size_t i = 0; i < bones.size(); ++i) {
            Scope item(*this, i);
            const json& b = bones[i];
            BoneData bone;
            if (!IsObject(b) ||
                !Keys(b, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY", "length"}) ||
                !String(b, "name", bone.name, true))
                return false;
            // `out.bones` holds just the bones before this one, so the search finds earlier
            // duplicates and the error points at the later declaration.
            if (out.FindBone(bone.name) >= 0) {
                Scope n(*this, "name");
                return Fail("a bone named \"" + bone.name + "\" is already declared");
            }
            std::string parent;
            if (!String(b, "parent", parent, false)) return false;
            // An empty "parent" is treated like an absent one and leaves the bone a root with
            // index -1.
            if (!parent.empty()) {
                // Searching the earlier bones alone is what keeps every parent index lower than
                // its child's. It also rules out cycles and a bone that names itself, since the
                // bone is not in the list yet. Code that goes through the bones in order can then
                // rely on the parent coming first.
                bone.parent = out.FindBone(parent);
                if (bone.parent < 0) {
                    Scope p(*this, "parent");
                    return Fail("no bone \"" + parent +
                                "\" declared before this one (parents come first)");
                }
            }
            if (!Number(b, "x", bone.x) || !Number(b, "y", bone.y) ||
                !Number(b, "rotation", bone.rotation) || !Number(b, "scaleX", bone.scaleX) ||
                !Number(b, "scaleY", bone.scaleY) ||
                !Number(b, "length", bone.length, Range::NonNegative))
                return false;
            // Added last, when the bone is complete; adding it before the parent lookup would let
            // it become its own parent.
            out.bones.push_back(std::move(bone));
        }
        return true;
    }

    // Fills everything but the name, which the caller takes from the key of the enclosing object.
    bool ReadAttachment(const json& a, AttachmentData& out) {
        if (!IsObject(a) ||
            !Keys(a, {"sprite", "x", "y", "rotation", "scaleX", "scaleY", "width", "height",
                      "pixelsPerUnit"}) ||
            !String(a, "sprite", out.sprite, true))
            return false;
        // The path is checked here, while the pointer can still name the attachment, and not when
        // the sprite is first drawn.
        if (!ResourcePaths::IsSafe(out.sprite)) {
            Scope s(*this, "sprite");
            return Fail(ResourcePaths::kUnsafeMessage);
        }
        if (!Number(a, "x", out.x) || !Number(a, "y", out.y) ||
            !Number(a, "rotation", out.rotation) || !Number(a, "scaleX", out.scaleX) ||
            !Number(a, "scaleY", out.scaleY) || !Number(a, "width", out.width, Range::Positive) ||
            !Number(a, "height", out.height, Range::Positive) ||
            !Number(a, "pixelsPerUnit", out.pixelsPerUnit, Range::Positive))
            return false;
        // Compares presence, not values: the test is true when just one of the two is there.
        // AttachmentBounds relies on this, because it looks at width alone before dividing both
        // sizes.
        if (a.contains("width") != a.contains("height"))
            return Fail("\"width\" and \"height\" are given together or not at all");
        return true;
    }

    bool ReadSlots(const json& root, SkeletonData& out) {
        // A skeleton without slots is valid and draws nothing. The test also has to precede the
        // lookup below, because operator[] on a const JSON object must not be given a missing key.
        if (!root.contains("slots")) return true;
        Scope s(*this, "slots");
        const json& slots = root["slots"];
        if (!IsArray(slots)) return false;
        for (size_t i = 0; i < slots.size(); ++i) {
            Scope item(*this, i);
            const json& j = slots[i];
            SlotData slot;
            std::string bone;
            if (!IsObject(j) || !Keys(j, {"name", "bone", "attachment", "color", "attachments"}) ||
                !String(j, "name", slot.name, true) || !String(j, "bone", bone, true) ||
                !ColorValue(j, "color", slot.color))
                return false;
            if (out.FindSlot(slot.name) >= 0) {
                Scope n(*this, "name");
                return Fail("a slot named \"" + slot.name + "\" is already declared");
            }
            // Unlike a bone's parent, the bone may stand anywhere in the file's list, since all
            // bones have been read by now.
            slot.bone = out.FindBone(bone);
            if (slot.bone < 0) {
                Scope b(*this, "bone");
                return Fail("no bone \"" + bone + "\"");
            }
            // Read before "attachment", whose name is looked up in this list to get the setup
            // index.
            if (j.contains("attachments")) {
                Scope as(*this, "attachments");
                const json& attachments = j["attachments"];
                if (!IsObject(attachments)) return false;
                // The library iterates an object in key order, not file order, so indices follow
                // the names: "open" and "closed" get 1 and 0 however they are written. An object
                // holds each key once, so no duplicate check is needed here.
                for (const auto& [name, value] : attachments.items()) {
                    Scope a(*this, name);
                    if (name.empty()) return Fail("an attachment name must not be empty");
                    AttachmentData attachment;
                    attachment.name = name;
                    if (!ReadAttachment(value, attachment)) return false;
                    slot.attachments.push_back(std::move(attachment));
                }
            }
            // Null is tested apart because String would refuse it. Null and an absent key both
            // leave the index at -1, a slot that starts with nothing shown.
            if (j.contains("attachment") && !j["attachment"].is_null()) {
                std::string name;
                if (!String(j, "attachment", name, true)) return false;
                slot.attachment = slot.FindAttachment(name);
                if (slot.attachment < 0) {
                    Scope a(*this, "attachment");
                    return Fail("slot \"" + slot.name + "\" has no attachment \"" + name + "\"");
                }
            }
            out.slots.push_back(std::move(slot));
        }
        return true;
    }

    // Events are named by their keys, like attachments, and each payload value left out keeps the
    // zero or empty default of EventData.
    bool ReadEvents(const json& root, SkeletonData& out) {
        if (!root.contains("events")) return true;
        Scope s(*this, "events");
        const json& events = root["events"];
        if (!IsObject(events)) return false;
        for (const auto& [name, value] : events.items()) {
            Scope e(*this, name);
            if (name.empty()) return Fail("an event name must not be empty");
            EventData event;
            event.name = name;
            if (!IsObject(value) || !Keys(value, {"int", "float", "string"}) ||
                !Integer(value, "int", event.intValue) ||
                !Number(value, "float", event.floatValue) ||
                !String(value, "string", event.stringValue, false))
                return false;
            out.events.push_back(std::move(event));
        }
        return true;
    }

    // Runs after the animations, so both names of a pair can be checked against them. Without
    // "default", unmatched pairs change over in 0 seconds.
    bool ReadMix(const json& root, SkeletonData& out) {
        if (!root.contains("mix")) return true;
        Scope s(*this, "mix");
        const json& mix = root["mix"];
        if (!IsObject(mix) || !Keys(mix, {"default", "pairs"}) ||
            !Number(mix, "default", out.defaultMix, Range::NonNegative))
            return false;
        if (!mix.contains("pairs")) return true;
        Scope ps(*this, "pairs");
        const json& pairs = mix["pairs"];
        if (!IsArray(pairs)) return false;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Scope p(*this, i);
            MixPair pair;
            const json& j = pairs[i];
            if (!IsObject(j) || !Keys(j, {"from", "to", "duration"}) ||
                !String(j, "from", pair.from, true) || !String(j, "to", pair.to, true) ||
                !Number(j, "duration", pair.duration, Range::NonNegative))
                return false;
            // Number accepts a missing key, so without this test a forgotten duration would pass
            // as a cross-fade of 0 seconds.
            if (!j.contains("duration")) return Fail("missing \"duration\"");
            // The two strings serve both to choose the name and to end the pointer at the wrong
            // one. "from" is checked first, so it is the one reported when neither exists.
            for (const char* end : {"from", "to"}) {
                const std::string& name = end[0] == 'f' ? pair.from : pair.to;
                if (!out.FindAnimation(name)) {
                    Scope e(*this, end);
                    return Fail("no animation \"" + name +
                                "\" (animations: " + out.AnimationList() + ")");
                }
            }
            // Repeated pairs are not refused; MixDuration uses the first one in the list.
            out.mixes.push_back(std::move(pair));
        }
        return true;
    }

    // --- Animations ---
    bool ReadAnimations(const json& root, SkeletonData& out) {
        if (!root.contains("animations")) return true;
        Scope s(*this, "animations");
        const json& animations = root["animations"];
        if (!IsObject(animations)) return false;
        // Key order again, which is why the finished list is sorted by name.
        for (const auto& [name, value] : animations.items()) {
            Scope a(*this, name);
            if (name.empty()) return Fail("an animation name must not be empty");
            Animation animation;
            animation.name = name;
            if (!ReadAnimation(value, out, animation)) return false;
            out.animations.push_back(std::move(animation));
        }
        return true;
    }

    // Reads the timelines and event keys first and settles the duration afterwards, because
    // KeyTime notes the latest key on the way.
    bool ReadAnimation(const json& j, const SkeletonData& skeleton, Animation& out) {
        if (!IsObject(j) || !Keys(j, {"duration", "bones", "slots", "events"})) return false;
        // Reset for each animation; otherwise a long one read earlier would stretch the ones after
        // it or make their durations fail.
        lastKeyTime_ = 0.0f;
        lastKeyPath_.clear();
        if (!ReadBoneTimelines(j, skeleton, out) || !ReadSlotTimelines(j, skeleton, out) ||
            !ReadEventKeys(j, skeleton, out))
            return false;
        // The latest key of any kind counts, event keys included. With bone keys up to 1, a slot
        // key at 1.9 and an event at 1.5 the duration becomes 1.9; with no keys at all it is 0.
        out.duration = lastKeyTime_;
        if (j.contains("duration")) {
            float duration = 0.0f;
            if (!Number(j, "duration", duration, Range::NonNegative)) return false;
            // Ending exactly on the last key is allowed. For the key at 1.9 above, a duration of 2
            // is taken and 1.5 is refused. With no keys the limit is 0, so the message always has
            // a key to name.
            if (duration < lastKeyTime_) {
                Scope d(*this, "duration");
                return Fail("duration " + FormatSeconds(duration) + " ends before the key at " +
                            FormatSeconds(lastKeyTime_) + " (" + lastKeyPath_ + ")");
            }
            out.duration = duration;
        }
        return true;
    }

    bool ReadBoneTimelines(const json& j, const SkeletonData& skeleton, Animation& out) {
        if (!j.contains("bones")) return true;
        Scope s(*this, "bones");
        const json& bones = j["bones"];
        if (!IsObject(bones)) return false;
        for (const auto& [name, value] : bones.items()) {
            Scope b(*this, name);
            BoneTimeline timeline;
            // Timelines keep the index and not the name, so the order of the skeleton's bones must
            // not change once animations have been read.
            timeline.bone = skeleton.FindBone(name);
            if (timeline.bone < 0) return Fail("no bone \"" + name + "\"");
            if (!IsObject(value) || !Keys(value, {"rotate", "translate", "scale"})) return false;
            // The three readers below fill one key's value each and are handed to ReadKeys, which
            // does the work shared by all timelines.
            auto rotate = [this](const json& k, float& v) {
                return Required(k, "value") && Number(k, "value", v);
            };
            auto offset = [this](const json& k, Vec2& v) {
                return Number(k, "x", v.x) && Number(k, "y", v.y);
            };
            auto factor = [this](const json& k, Vec2& v) {
                // A missing axis means "unchanged", and for a factor that is 1: {"x": 2} reads as
                // 2 and 1. Starting from 0 would flatten the bone along the axis left out.
                v = {1.0f, 1.0f};
                return Number(k, "x", v.x) && Number(k, "y", v.y);
            };
            if (!ReadKeys(value, "rotate", {"value"}, timeline.rotate, rotate) ||
                !ReadKeys(value, "translate", {"x", "y"}, timeline.translate, offset) ||
                !ReadKeys(value, "scale", {"x", "y"}, timeline.scale, factor))
                return false;
            out.bones.push_back(std::move(timeline));
        }
        return true;
    }

    bool ReadSlotTimelines(const json& j, const SkeletonData& skeleton, Animation& out) {
        if (!j.contains("slots")) return true;
        Scope s(*this, "slots");
        const json& slots = j["slots"];
        if (!IsObject(slots)) return false;
        for (const auto& [name, value] : slots.items()) {
            Scope sl(*this, name);
            SlotTimeline timeline;
            timeline.slot = skeleton.FindSlot(name);
            if (timeline.slot < 0) return Fail("no slot \"" + name + "\"");
            // The attachment reader below needs this slot, since the same attachment name can have
            // a different index in another slot.
            const SlotData& slot = skeleton.slots[timeline.slot];
            if (!IsObject(value) || !Keys(value, {"color", "alpha", "attachment"})) return false;
            auto color = [this](const json& k, Color& v) {
                return Required(k, "color") && ColorValue(k, "color", v);
            };
            auto alpha = [this](const json& k, float& v) {
                if (!Required(k, "value") || !Number(k, "value", v)) return false;
                // Range has no upper limit, so 0..1 is checked here. The scope is opened after
                // Number, which adds "value" by itself; opening it earlier would put the segment
                // into the pointer twice.
                Scope a(*this, "value");
                return (v >= 0.0f && v <= 1.0f) || Fail("alpha must lie within 0..1");
            };
            auto attachment = [this, &slot](const json& k, int& v) {
                // The key must be there even to hide the slot, which is written as null and stored
                // as -1. This keeps a forgotten name apart from an intended gap.
                if (!Required(k, "name")) return false;
                Scope n(*this, "name");
                const json& name = k["name"];
                if (name.is_null()) {
                    v = -1;
                    return true;
                }
                if (!name.is_string())
                    return Fail(ExpectedButGot("an attachment name or null", name));
                // get_ref reads the text without copying it and throws on any other type, so the
                // string test above has to come first.
                v = slot.FindAttachment(name.get_ref<const std::string&>());
                return v >= 0 ||
                       Fail("slot \"" + slot.name + "\" has no attachment " + DescribeJson(name));
            };
            // The final false turns curves off for attachments: they switch at the key's time, and
            // a "curve" there is reported as an unknown key.
            if (!ReadKeys(value, "color", {"color"}, timeline.color, color) ||
                !ReadKeys(value, "alpha", {"value"}, timeline.alpha, alpha) ||
                !ReadKeys(value, "attachment", {"name"}, timeline.attachment, attachment, false))
                return false;
            out.slots.push_back(std::move(timeline));
        }
        return true;
    }

    bool ReadEventKeys(const json& j, const SkeletonData& skeleton, Animation& out) {
        if (!j.contains("events")) return true;
        Scope s(*this, "events");
        const json& events = j["events"];
        if (!IsArray(events)) return false;
        // Event keys are an array because several may fire at the same time; KeyTime is told to
        // allow equal times, and those events keep their file order.
        for (size_t i = 0; i < events.size(); ++i) {
            Scope e(*this, i);
            const json& k = events[i];
            AnimationEvent event;
            if (!IsObject(k) || !Keys(k, {"time", "name", "int", "float", "string"}) ||
                !String(k, "name", event.name, true) ||
                !KeyTime(k, event.time, i == 0 ? -1.0f : out.events.back().time, true))
                return false;
            int index = skeleton.FindEvent(event.name);
            if (index < 0) {
                Scope n(*this, "name");
                return Fail("no event \"" + event.name + "\" in the skeleton's \"events\"");
            }
            // The defaults go in first and the key's own values overwrite them. An event with
            // defaults 5 and 0.5 and a key giving just "int": 2 fires with 2 and 0.5. Reading in
            // the other order would lose the key's values.
            const EventData& defaults = skeleton.events[index];
            event.intValue = defaults.intValue;
            event.floatValue = defaults.floatValue;
            event.stringValue = defaults.stringValue;
            if (!Integer(k, "int", event.intValue) || !Number(k, "float", event.floatValue) ||
                !String(k, "string", event.stringValue, false))
                return false;
            out.events.push_back(std::move(event));
        }
        return true;
    }

    /// Reads j[key], a list of keys with "time", the value keys and "curve".
    template <typename T, typename ReadValue>
    bool ReadKeys(const json& j, std::string_view key,
                  std::initializer_list<std::string_view> valueKeys, std::vector<Key<T>>& out,
                  ReadValue readValue, bool curves = true) {
        // An absent timeline leaves the list empty, which means "not animated". An empty array is
        // refused below, so a timeline that is written out has at least one key.
        if (!j.contains(key)) return true;
        Scope s(*this, key);
        const json& keys = j[std::string(key)];
        if (!IsArray(keys)) return false;
        if (keys.empty()) return Fail("a timeline needs at least one key");
        for (size_t i = 0; i < keys.size(); ++i) {
            Scope item(*this, i);
            const json& k = keys[i];
            Key<T> entry;
            if (!IsObject(k)) return false;
            // Does the job of Keys, whose fixed list does not fit: the allowed names here depend
            // on the timeline and on whether it takes curves.
            for (const auto& [name, value] : k.items()) {
                bool known = name == "time" || (curves && name == "curve") ||
                             std::find(valueKeys.begin(), valueKeys.end(), name) != valueKeys.end();
                if (known) continue;
                std::string list = "time";
                for (std::string_view v : valueKeys) list += ", " + std::string(v);
                if (curves) list += ", curve";
                Scope u(*this, name);
                return Fail("unknown key \"" + name + "\" (expected one of: " + list + ")");
            }
            // The first key is compared with -1, below any time that Number lets through, so it
            // may start at 0. For later keys out.back() exists, since each finished turn of the
            // loop adds one.
            if (!KeyTime(k, entry.time, i == 0 ? -1.0f : out.back().time, false) ||
                !readValue(k, entry.value))
                return false;
            // Without "curve" the entry keeps the default SegmentCurve. Timelines that take no
            // curves do not get this far with one, as the loop above has rejected it.
            if (k.contains("curve")) {
                Scope c(*this, "curve");
                std::string problem;
                if (!SegmentCurve::Parse(k["curve"], entry.curve, problem)) return Fail(problem);
            }
            out.push_back(std::move(entry));
        }
        return true;
    }

    /// Reads "time" (default 0) and checks the order; events may share a time.
    bool KeyTime(const json& k, float& time, float previous, bool allowEqual) {
        if (!Number(k, "time", time, Range::NonNegative)) return false;
        // A key at 0.5 after one at 0.5 is fine for events but an error in a timeline, where the
        // segment between the two keys would have no length. An earlier time is an error in both.
        if (time < previous || (!allowEqual && time == previous)) {
            Scope t(*this, "time");
            return Fail("keys must be in " +
                        std::string(allowEqual ? "time order" : "increasing time order") + ": " +
                        FormatSeconds(time) + " comes after " + FormatSeconds(previous));
        }
        // Greater or equal, so that a key at 0 is recorded as well and, among equal times, the one
        // read last is named. The path is copied because path_ moves on; at this point it ends at
        // the key's index, Number having undone its own segment.
        if (time >= lastKeyTime_) {
            lastKeyTime_ = time;
            lastKeyPath_ = path_;
        }
        return true;
    }

    // Used where a default would hide a mistake, as Number and ColorValue accept a missing key.
    // The pointer stays on the key object that lacks the entry.
    bool Required(const json& k, const char* key) {
        return k.contains(key) || Fail("missing \"" + std::string(key) + "\"");
    }

    // The g format drops trailing zeros, so messages say "2 s" and "1.5 s".
    static std::string FormatSeconds(float s) { return fmt::format("{:g} s", s); }

    // A view and a reference, not copies: the source text and the error string must outlive the
    // reader. The parse function below keeps it as a local for this reason.
    std::string_view source_;
    std::string& error_;
    std::string path_;
    // The latest key of the animation being read, for its implicit duration.
    float lastKeyTime_ = 0.0f;
    std::string lastKeyPath_;
};

}  // namespace

std::shared_ptr<SkeletonData> ParseSkeletonData(const json& json, std::string_view source,
                                                std::string& error) {
    auto data = std::make_shared<SkeletonData>();
    std::string name(source);
    // The name loses its extension, so "Skeletons/character_head.json" becomes
    // "Skeletons/character_head", while messages use the full source. A name that is nothing but
    // ".json" is left alone, so it does not become empty.
    if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
    data->name = std::move(name);
    SkeletonReader reader(source, error);
    // The half-filled skeleton is freed along with `data`, so callers see a complete one or null.
    if (!reader.Read(json, *data)) return nullptr;
    return data;
}

// Differs from the asset loader only in where the JSON comes from; both end in ParseSkeletonData
// and so apply the same checks.
std::shared_ptr<SkeletonData> ParseSkeletonText(std::string_view text, std::string_view source,
                                                std::string& error) {
    nlohmann::json json;
    if (!ParseJsonText(text, source, json, error)) return nullptr;
    return ParseSkeletonData(json, source, error);
}

std::shared_ptr<SkeletonData> AssetLoader<SkeletonData>::Load(const std::string& path,
                                                              std::string& error) {
    nlohmann::json json;
    std::string file;
    if (!ReadJsonResource(path, json, file, error)) return nullptr;
    // Passes on the file name set by ReadJsonResource instead of `path`, so messages and the
    // skeleton's name are based on the file that was read.
    return ParseSkeletonData(json, file, error);
}

}  // namespace engine
