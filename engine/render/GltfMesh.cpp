/*
 * Turns a glTF 2.x document, text or binary, into one flat Mesh in the runtime's mirrored space.
 * LoadGltfMeshFile supplies the file access and ReadGltfMesh drives a GltfFile: the constructor
 * parses and checks the document, then Flatten walks the node tree. A primitive's numbers come
 * through accessor, buffer view and buffer; its material becomes a Look, which picks the Run that
 * collects its triangles. Buffers and pictures are cached per file, and the limits on vertices,
 * indices and picture pixels are used up across the whole file. Refused input ends in a
 * ContentError that names the file.
 */
#include "engine/render/GltfMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/Log.h"
#include "engine/Picture.h"
#include "engine/render/Material.h"

namespace engine {

namespace {

using nlohmann::json;

// glTF's codes for component types and for the triangle mode, the same numbers OpenGL uses for
// them.
constexpr int kFloat = 5126;
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kTriangles = 4;

// 0 means a type this reader does not take. Read refuses it before an element size is worked out
// from it.
int ComponentBytes(int type) {
    switch (type) {
        case kUnsignedByte:
            return 1;
        case kUnsignedShort:
            return 2;
        case kUnsignedInt:
        case kFloat:
            return 4;
        default:
            return 0;
    }
}

// Matrix types also give 0, which matches no component count that Read is asked for, so they are
// refused there.
int ComponentsOf(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
}

// Put together byte by byte, so the result does not depend on the host's byte order or on
// alignment: the bytes 67 6C 54 46 give 0x46546C67.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// -1 marks a character outside the alphabet. '=' is one of them, so Fetch has to deal with padding
// before it asks here.
int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The two parts of a binary file: its JSON chunk and its optional binary chunk.
struct Container {
    std::string json;
    // Unset when no binary chunk came, which Buffer tells apart from a chunk that is there but
    // empty.
    std::optional<std::vector<uint8_t>> bin;
};

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;
constexpr uint32_t kBinChunk = 0x004E4942;

// The length is tested first because Le32 reads four bytes. A shorter input is left to the JSON
// parser.
bool IsGlb(const std::string& bytes) {
    return bytes.size() >= 4 && Le32(reinterpret_cast<const uint8_t*>(bytes.data())) == kGlbMagic;
}

// Walks the chunks with `at` on the next unread byte. The bounds are written as `size - at`, not
// as a sum, so a huge declared length cannot wrap round: with size 100 and `at` 20, a length of 80
// passes and 81 is refused.
Container ReadGlb(const std::string& bytes, const std::string& path) {
    auto fail = [&](const std::string& where, const std::string& what) {
        throw ContentError(path + ": " + where + ": " + what);
    };
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 12) fail("glb header", "is shorter than 12 bytes");
    if (Le32(data + 4) != 2) fail("glb header", "is not version 2");
    if (Le32(data + 8) > bytes.size())
        fail("glb header", "declares " + std::to_string(Le32(data + 8)) +
                               " bytes, the file holds " + std::to_string(bytes.size()));
    // A file longer than it declares is read only up to the declared length.
    const size_t size = Le32(data + 8);
    Container out;
    size_t at = 12;
    for (int chunk = 0; at < size; ++chunk) {
        const std::string where = "glb chunk " + std::to_string(chunk);
        // With at least 8 bytes left, both header words can be read and the step over them stays
        // within `size`.
        if (size - at < 8) fail(where, "has no room for its header");
        const uint32_t length = Le32(data + at), type = Le32(data + at + 4);
        at += 8;
        if (length > size - at) fail(where, "reaches past the end of the file");
        if (chunk == 0 && type != kJsonChunk) fail(where, "is not the JSON chunk");
        if (chunk == 0) out.json.assign(bytes, at, length);
        // Chunks of unknown types are skipped, as the format asks; only the first BIN is read.
        if (chunk > 0 && type == kBinChunk && !out.bin)
            out.bin.emplace(data + at, data + at + length);
        at += length;
    }
    // `at` is still 12 only if the loop never ran, which means a declared length of 12 or less.
    if (at == 12) fail("glb chunk 0", "is missing");
    return out;
}

// The extensions this reader understands; a file that requires any other is refused. Those a
// file only uses are ignored where they are not read.
constexpr const char* kExtensionsRead =
    "KHR_materials_emissive_strength, KHR_materials_unlit, KHR_texture_transform";

// kExtensionsRead repeats these names for the error text, so a name added to one list belongs in
// the other as well.
bool ReadsExtension(const std::string& name) {
    return name == "KHR_materials_emissive_strength" || name == "KHR_materials_unlit" ||
           name == "KHR_texture_transform";
}

// One file being read: its document, its buffers and pictures once fetched, and where errors
// point.
class GltfFile {
public:
    // The parameter `path` is moved into the member before the body runs, so the body has to say
    // this->path; the bare name would be the emptied parameter. `reader` and `limits` are kept by
    // reference and must outlive the object.
    GltfFile(const std::string& bytes, std::string path, const GltfFileReader& reader,
             const GltfLimits& limits)
        : path(std::move(path)), reader(reader), limits(limits) {
        Container container;
        if (IsGlb(bytes))
            container = ReadGlb(bytes, this->path);
        else
            container.json = bytes;
        bin = std::move(container.bin);
        doc = ParseContentJson(container.json, this->path);
        if (!doc.is_object()) Fail("", "is not a glTF document");
        // value() answers with a copy, and binding it to a const reference keeps that copy alive
        // until the constructor ends.
        const json& asset = doc.value("asset", json());
        // rfind from position 0 tests only the beginning: "2.0" and "2.1" pass, "12.0" does not.
        // The type is tested before get, which would throw an error of its own on a number.
        if (!asset.is_object() || !asset.value("version", json()).is_string() ||
            asset["version"].get<std::string>().rfind("2.", 0) != 0)
            Fail("asset.version", "is not 2.x");
        // A required extension changes what the data means (compressed geometry and the like).
        if (doc.contains("extensionsRequired")) {
            if (!doc["extensionsRequired"].is_array())
                Fail("extensionsRequired", "is not an array");
            for (const json& name : doc["extensionsRequired"]) {
                if (!name.is_string() || !ReadsExtension(name.get<std::string>()))
                    Fail("extensionsRequired",
                         name.dump() + " is not read (this reader reads " + kExtensionsRead + ")");
                // Remembered because a transform that cannot be read in full is then an error
                // instead of a warning.
                transformRequired = transformRequired || name == "KHR_texture_transform";
            }
        }
    }

    // Collects the roots, adds their trees to the runs, then joins the runs into one index list.
    // It is meant to be called once per file: it moves the parts out of the runs, and the totals
    // held against the limits are not set back.
    Mesh Flatten() {
        Mesh mesh;
        mesh.name = path;
        std::vector<size_t> roots;
        const json& scenes = Array("scenes");
        if (!scenes.empty()) {
            const size_t scene =
                doc.contains("scene") ? Index(doc["scene"], "scene", scenes.size()) : 0;
            const json& nodes =
                Member(scenes[scene], "nodes", "scenes[" + std::to_string(scene) + "]");
            for (size_t i = 0; i < nodes.size(); ++i)
                roots.push_back(Index(nodes[i], "scenes[" + std::to_string(scene) + "].nodes",
                                      Array("nodes").size()));
        } else {
            for (size_t i = 0; i < Array("nodes").size(); ++i) roots.push_back(i);
        }
        // Marks the nodes between the root and the one being added, so that AddNode can tell a
        // cycle from a node that merely comes up twice.
        std::vector<bool> onPath(Array("nodes").size(), false);
        for (const size_t root : roots) AddNode(mesh, root, glm::mat4(1.0f), 0, onPath);
        // Triangles of one look run together, in the order the looks were first met.
        for (Run& run : runs) {
            // Runs of 6 and 9 indices get firstIndex 0 and 6, and the joined list ends up with 15.
            run.part.firstIndex = static_cast<uint32_t>(mesh.triangles.size());
            run.part.indexCount = static_cast<uint32_t>(run.triangles.size());
            mesh.triangles.insert(mesh.triangles.end(), run.triangles.begin(), run.triangles.end());
        }
        // BakeOcclusion fills the list only as far as the last primitive that has an occlusion
        // picture. The vertices after it get 1, which is unoccluded; without any such picture the
        // list stays empty.
        if (!mesh.occlusion.empty()) mesh.occlusion.resize(mesh.vertices.size(), 1.0f);
        // A single look with nothing to draw beyond the vertex colours needs no submesh, and the
        // triangle list alone describes the mesh. A file without runs is not plain, but the loop
        // then adds nothing either.
        const bool plain = runs.size() == 1 && !runs[0].look.Drawn();
        if (!plain)
            for (Run& run : runs) mesh.subMeshes.push_back(std::move(run.part));
        return mesh;
    }

private:
    // Being noreturn lets a function end in Fail without a return value, as the default case of
    // WrapOf does.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw ContentError(path + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // A missing array reads as an empty one, so the error comes from Index and names the field
    // that pointed into it. The empty array is static because a reference to it is returned.
    const json& Array(const char* name) const {
        static const json empty = json::array();
        if (!doc.contains(name)) return empty;
        if (!doc[name].is_array()) Fail(name, "is not an array");
        return doc[name];
    }

    const json& Member(const json& object, const char* name, const std::string& where) const {
        if (!object.is_object() || !object.contains(name) || !object[name].is_array())
            Fail(where + "." + name, "is missing or not an array");
        return object[name];
    }

    // Negative numbers and fractions fail the type test, and so does the null that callers pass
    // for a missing field. With size 0 no value is accepted.
    size_t Index(const json& value, const std::string& where, size_t size) const {
        if (!value.is_number_unsigned() || value.get<uint64_t>() >= size)
            Fail(where, "is not an index below " + std::to_string(size));
        return value.get<size_t>();
    }

    // The fallback is for an absent field only; one that is present with the wrong type, null
    // included, is refused.
    uint64_t Unsigned(const json& object, const char* name, uint64_t fallback,
                      const std::string& where) const {
        if (!object.contains(name)) return fallback;
        if (!object[name].is_number_unsigned()) Fail(where + "." + name, "is not a whole number");
        return object[name].get<uint64_t>();
    }

    // The bytes a "uri" names: a base64 data URI, else a file beside this one.
    std::vector<uint8_t> Fetch(const json& uri, const std::string& where, size_t maxBytes) const {
        if (!uri.is_string()) Fail(where, "is not a string");
        const std::string text = uri.get<std::string>();
        // Any text that does not begin with "data:" goes to the reader, which decides what names
        // it accepts.
        if (text.rfind("data:", 0) != 0) {
            try {
                return reader(text, maxBytes);
            } catch (const ContentError& error) {
                // Said again with the field that named the file.
                std::string what = error.what();
                // The reader puts the path in front of its message and Fail does so again, so the
                // first one is cut off.
                if (what.rfind(path + ": ", 0) == 0) what.erase(0, path.size() + 2);
                Fail(where, what);
            }
        }
        const size_t comma = text.find(',');
        // The shortest accepted beginning is "data:;base64,", whose comma is at 12. That makes
        // comma - 7 at least 5, just behind "data:".
        if (comma == std::string::npos || comma < 12 || text.compare(comma - 7, 7, ";base64") != 0)
            Fail(where, "is a data URI that is not base64");
        const size_t encoded = text.size() - comma - 1;
        // Each group of four characters makes three bytes, less at most two for padding. That is
        // why the estimate below allows 2 over and the exact test waits until after decoding: with
        // maxBytes 4, 8 characters are estimated at 6 and pass, and ending in "==" they do decode
        // to 4.
        if (encoded % 4 != 0) Fail(where, "holds base64 whose length is not a multiple of 4");
        // Its size is known before a byte is decoded.
        if (encoded / 4 * 3 > maxBytes + 2)
            Fail(where, "holds more than the " + std::to_string(maxBytes) + " bytes allowed");
        std::vector<uint8_t> bytes;
        bytes.reserve(encoded / 4 * 3);
        for (size_t i = comma + 1; i < text.size(); i += 4) {
            int digits[4];
            int padding = 0;
            for (int k = 0; k < 4; ++k) {
                const char c = text[i + k];
                const bool last = i + 4 == text.size();
                // '=' is padding only in the last group, either in fourth place or in third with
                // another '=' after it. Anywhere else it goes to Base64Digit and is refused.
                if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                    digits[k] = 0;
                    ++padding;
                    continue;
                }
                digits[k] = Base64Digit(c);
                if (digits[k] < 0 || padding) Fail(where, "holds a character that is not base64");
            }
            // Four digits of 6 bits make 24, taken off from the top. "TWE=" gives 19, 22, 4 and 0,
            // so the group is 0x4D6100; with one '=' the bytes 4D and 61 are kept and the last is
            // dropped.
            const uint32_t group =
                static_cast<uint32_t>(digits[0]) << 18 | static_cast<uint32_t>(digits[1]) << 12 |
                static_cast<uint32_t>(digits[2]) << 6 | static_cast<uint32_t>(digits[3]);
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            if (padding < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
            if (padding < 1) bytes.push_back(static_cast<uint8_t>(group));
        }
        if (bytes.size() > maxBytes)
            Fail(where, "holds more than the " + std::to_string(maxBytes) + " bytes allowed");
        return bytes;
    }

    // `index` must already have been checked against "buffers". The reference stays valid while
    // more buffers are fetched, because an unordered_map does not move its elements as it grows;
    // the pointers in a View depend on that.
    const std::vector<uint8_t>& Buffer(size_t index) {
        if (auto it = buffers.find(index); it != buffers.end()) return it->second;
        const std::string where = "buffers[" + std::to_string(index) + "]";
        const json& buffer = Array("buffers")[index];
        if (!buffer.is_object()) Fail(where, "is not an object");
        const uint64_t length = Unsigned(buffer, "byteLength", 0, where);
        // Tested before anything is fetched, so an oversized buffer is refused on its declaration
        // alone.
        if (length > limits.maxBufferBytes)
            Fail(where, std::to_string(length) + " bytes is over the limit of " +
                            std::to_string(limits.maxBufferBytes));
        std::vector<uint8_t> bytes;
        // Only buffer 0 of a binary file may go without a uri; it then means the file's binary
        // chunk.
        if (buffer.contains("uri"))
            bytes = Fetch(buffer["uri"], where + ".uri", limits.maxBufferBytes);
        else if (index == 0 && bin)
            bytes = *bin;
        else
            Fail(where + ".uri", "is missing and the file has no binary chunk");
        // A file may be padded past its declared length; only that much is kept.
        if (bytes.size() < length)
            Fail(where, "holds " + std::to_string(bytes.size()) + " bytes of the " +
                            std::to_string(length) + " it declares");
        bytes.resize(static_cast<size_t>(length));
        return buffers.emplace(index, std::move(bytes)).first->second;
    }

    // A buffer view's bytes: where they start, how many, and the stride it declares (0: none).
    struct View {
        // Points into a vector held in `buffers`, so a View must not outlive the GltfFile.
        const uint8_t* data;
        uint64_t length;
        uint64_t stride;
        // The view's own place in the document, for errors that are its fault and not the
        // accessor's.
        std::string at;
    };

    View ViewAt(const json& index, const std::string& where) {
        const size_t v = Index(index, where, Array("bufferViews").size());
        const std::string at = "bufferViews[" + std::to_string(v) + "]";
        const json& view = Array("bufferViews")[v];
        if (!view.is_object()) Fail(at, "is not an object");
        const size_t b =
            Index(view.value("buffer", json()), at + ".buffer", Array("buffers").size());
        const std::vector<uint8_t>& buffer = Buffer(b);
        const uint64_t offset = Unsigned(view, "byteOffset", 0, at);
        const uint64_t length = Unsigned(view, "byteLength", 0, at);
        // A subtraction, since offset + length could wrap round in 64 bits. In a buffer of 100
        // bytes, offset 40 leaves room for a length of 60 at most.
        if (offset > buffer.size() || length > buffer.size() - offset)
            Fail(at, "reaches past its buffer");
        const uint64_t stride = Unsigned(view, "byteStride", 0, at);
        // A declared stride of 0 is refused here, so 0 in the View can only mean that none was
        // declared.
        if (view.contains("byteStride") && (stride < 4 || stride > 252 || stride % 4 != 0))
            Fail(at + ".byteStride", "does not fit the elements");
        return {buffer.data() + offset, length, stride, at};
    }

    // One component as a float (normalised integers to 0..1).
    float Component(const uint8_t* p, int type, bool normalized, const std::string& at) const {
        float value = 0;
        if (type == kFloat) {
            // Copied instead of read through a cast pointer, because p may lie at an address that
            // is not aligned for a float.
            std::memcpy(&value, p, 4);
            if (!std::isfinite(value)) Fail(at, "holds a number that is not finite");
        } else if (type == kUnsignedByte) {
            // A byte of 51 becomes 0.2 when normalised and 51 when not.
            value = normalized ? static_cast<float>(*p) / 255.0f : *p;
        } else if (type == kUnsignedShort) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            value = normalized ? static_cast<float>(v) / 65535.0f : v;
        } else {
            uint32_t v;
            std::memcpy(&v, p, 4);
            // Beyond this a float no longer holds every whole number.
            if (v > (1u << 24)) Fail(at, "holds an index beyond any mesh");
            // Exact up to 16777216; 16777217 would have been rounded to it and named the wrong
            // element.
            value = static_cast<float>(v);
        }
        return value;
    }

    // `count` elements of `components` from `offset` in the view, `stride` apart (0: packed),
    // into `out` from `first` on.
    void ReadElements(const View& view, uint64_t offset, uint64_t count, int type, int components,
                      bool normalized, const std::string& at, std::vector<float>& out,
                      size_t first = 0) {
        // For a float VEC3 the element is 12 bytes. With a stride of 16 and a count of 3 the last
        // one ends at 2 * 16 + 12 = 44, so 44 bytes after the offset are enough: no gap is needed
        // behind the last element.
        const uint64_t element = static_cast<uint64_t>(ComponentBytes(type)) * components;
        const uint64_t stride = view.stride ? view.stride : element;
        if (stride < element) Fail(view.at + ".byteStride", "does not fit the elements of " + at);
        // count and stride are bounded above, so none of this overflows.
        if (count > 0 &&
            (offset > view.length || (count - 1) * stride + element > view.length - offset))
            Fail(at, "reaches past its buffer view");
        // `out` must already have room for first + count * components floats, as nothing here
        // makes it grow. A count of 0 reads nothing and passes with any offset.
        const int bytes = ComponentBytes(type);
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* p = view.data + offset + i * stride;
            for (int c = 0; c < components; ++c)
                out[first + i * components + c] = Component(p + c * bytes, type, normalized, at);
        }
    }

    // The accessor's elements as floats (normalised integers to 0..1), `components` per element,
    // with its sparse substitutions made.
    std::vector<float> Read(const json& accessorIndex, const std::string& where, int components,
                            size_t maxCount) {
        const size_t a = Index(accessorIndex, where, Array("accessors").size());
        const std::string at = "accessors[" + std::to_string(a) + "]";
        const json& accessor = Array("accessors")[a];
        if (!accessor.is_object()) Fail(at, "is not an object");
        const int type = static_cast<int>(Unsigned(accessor, "componentType", 0, at));
        // Comes before the element size is needed. An absent componentType was read as 0 and ends
        // here as well.
        if (!ComponentBytes(type)) Fail(at + ".componentType", "is not a known component type");
        if (!accessor.value("type", json()).is_string() ||
            ComponentsOf(accessor["type"].get<std::string>()) != components)
            Fail(at + ".type", "is not the " + std::to_string(components) + "-component type " +
                                   where + " needs");
        const uint64_t count = Unsigned(accessor, "count", 0, at);
        // maxCount is what the caller still has room for, so too large a count is refused before
        // `out` is allocated.
        if (count > maxCount)
            Fail(at + ".count",
                 std::to_string(count) + " is over the limit of " + std::to_string(maxCount));
        const json normalizedField = accessor.value("normalized", json(false));
        if (!normalizedField.is_boolean()) Fail(at + ".normalized", "is not true or false");
        const bool normalized = normalizedField.get<bool>();
        // Scalars, such as indices, may be plain integers. Vectors of bytes or shorts may not: a
        // colour would arrive as 0..255 where 0..1 is expected.
        if (type != kFloat && type != kUnsignedInt && !normalized && components > 1)
            Fail(at, "integer vectors must be normalised");
        if (!accessor.contains("bufferView") && !accessor.contains("sparse"))
            Fail(at + ".bufferView", "is missing");

        // Without a buffer view the elements start as zeros.
        std::vector<float> out(static_cast<size_t>(count) * components, 0.0f);
        if (accessor.contains("bufferView"))
            ReadElements(ViewAt(accessor["bufferView"], at + ".bufferView"),
                         Unsigned(accessor, "byteOffset", 0, at), count, type, components,
                         normalized, at, out);
        // After the buffer view's values, which it partly replaces; the other way round the
        // substitutions would be overwritten.
        if (accessor.contains("sparse"))
            ReadSparse(accessor["sparse"], at + ".sparse", count, type, components, normalized,
                       out);
        return out;
    }

    // Replaces the elements a sparse accessor names, each named once, in rising order.
    void ReadSparse(const json& sparse, const std::string& at, uint64_t count, int type,
                    int components, bool normalized, std::vector<float>& out) {
        if (!sparse.is_object()) Fail(at, "is not an object");
        const uint64_t changed = Unsigned(sparse, "count", 0, at);
        // Since count has passed the caller's limit, keeping `changed` within it also bounds the
        // two vectors allocated below.
        if (changed == 0 || changed > count)
            Fail(at + ".count", "is not between 1 and the accessor's " + std::to_string(count));
        const json& indices = sparse.value("indices", json());
        const json& values = sparse.value("values", json());
        if (!indices.is_object()) Fail(at + ".indices", "is missing");
        if (!values.is_object()) Fail(at + ".values", "is missing");
        const int indexType =
            static_cast<int>(Unsigned(indices, "componentType", 0, at + ".indices"));
        if (indexType != kUnsignedByte && indexType != kUnsignedShort && indexType != kUnsignedInt)
            Fail(at + ".indices.componentType", "is not an unsigned integer type");
        // The indices travel as floats like everything else; Component has refused those too large
        // for a float to hold exactly.
        std::vector<float> where(static_cast<size_t>(changed));
        View indexView = ViewAt(indices.value("bufferView", json()), at + ".indices.bufferView");
        indexView.stride = 0;  // sparse data is packed whatever its view says
        ReadElements(indexView, Unsigned(indices, "byteOffset", 0, at + ".indices"), changed,
                     indexType, 1, false, at + ".indices", where);
        std::vector<float> replacement(static_cast<size_t>(changed) * components);
        View valueView = ViewAt(values.value("bufferView", json()), at + ".values.bufferView");
        valueView.stride = 0;
        ReadElements(valueView, Unsigned(values, "byteOffset", 0, at + ".values"), changed, type,
                     components, normalized, at + ".values", replacement);
        for (size_t i = 0; i < where.size(); ++i) {
            // With a count of 10, the indices 2, 5, 9 pass, while 2, 2 or a 10 is refused. The
            // upper test also keeps the writes below within `out`.
            if (where[i] >= static_cast<float>(count) || (i > 0 && where[i] <= where[i - 1]))
                Fail(at + ".indices", "do not rise strictly within the accessor's elements");
            const auto element = static_cast<size_t>(where[i]);
            for (int c = 0; c < components; ++c)
                out[element * components + c] = replacement[i * components + c];
        }
    }

    // Relies on AddNode having run CheckNumbers on all four fields, as the subscripts here are not
    // checked again. A matrix takes precedence over the separate parts. Those combine as
    // translation * rotation * scale, so a point is scaled first and moved last: with translation
    // 1 and scale 2 along x, 1 becomes 3.
    static glm::mat4 LocalTransform(const json& node) {
        // glTF and glm both keep a matrix column by column, so the sixteen numbers go over as they
        // stand.
        if (node.contains("matrix"))
            return glm::make_mat4(node["matrix"].get<std::vector<float>>().data());
        glm::mat4 m(1.0f);
        if (node.contains("translation")) {
            const auto t = node["translation"].get<std::vector<float>>();
            m = glm::translate(m, glm::vec3(t[0], t[1], t[2]));
        }
        if (node.contains("rotation")) {
            const auto r = node["rotation"].get<std::vector<float>>();
            // glTF stores x, y, z, w and the constructor takes w first, hence r[3] in front.
            // Normalising keeps a rotation of slightly wrong length from scaling the node.
            m *= glm::mat4_cast(glm::normalize(glm::quat(r[3], r[0], r[1], r[2])));
        }
        if (node.contains("scale")) {
            const auto s = node["scale"].get<std::vector<float>>();
            m = glm::scale(m, glm::vec3(s[0], s[1], s[2]));
        }
        return m;
    }

    // An absent field passes, so callers still ask contains before reading it. A field that passes
    // has exactly `size` numbers and can be read with fixed subscripts.
    void CheckNumbers(const json& node, const char* name, size_t size,
                      const std::string& where) const {
        if (!node.contains(name)) return;
        const json& v = node[name];
        if (!v.is_array() || v.size() != size)
            Fail(where + "." + name, "needs " + std::to_string(size) + " numbers");
        for (const json& x : v)
            if (!x.is_number() || !std::isfinite(x.get<double>()))
                Fail(where + "." + name, "needs " + std::to_string(size) + " numbers");
    }

    // Adds the node's mesh and then its children, each with the transforms of all its ancestors
    // applied. `depth` counts the nodes above this one: with maxNodeDepth 2, a root and its
    // children are read and a grandchild is refused.
    void AddNode(Mesh& mesh, size_t index, const glm::mat4& parent, int depth,
                 std::vector<bool>& onPath) {
        const std::string where = "nodes[" + std::to_string(index) + "]";
        if (onPath[index]) Fail(where, "is its own ancestor");
        if (depth >= limits.maxNodeDepth)
            Fail(where, "lies deeper than " + std::to_string(limits.maxNodeDepth) + " nodes");
        const json& node = Array("nodes")[index];
        if (!node.is_object()) Fail(where, "is not an object");
        CheckNumbers(node, "matrix", 16, where);
        CheckNumbers(node, "translation", 3, where);
        CheckNumbers(node, "rotation", 4, where);
        CheckNumbers(node, "scale", 3, where);
        // The parent stands on the left, so a point goes through the node's own transform first
        // and then through its parent's.
        const glm::mat4 transform = parent * LocalTransform(node);
        if (node.contains("mesh"))
            AddMesh(mesh, Index(node["mesh"], where + ".mesh", Array("meshes").size()), transform);
        if (!node.contains("children")) return;
        onPath[index] = true;
        const json& children = Member(node, "children", where);
        for (const json& child : children)
            AddNode(mesh, Index(child, where + ".children", Array("nodes").size()), transform,
                    depth + 1, onPath);
        // Cleared on the way back up. Left set, a node reached again through another branch would
        // be taken for its own ancestor.
        onPath[index] = false;
    }

    // A texture a material names: its image (-1: none), its sampler and the file's uv set.
    struct TextureRef {
        long image = -1;
        TextureSampler sampler;
        // FinishTexture lets only 0 and 1 through, so this can index the two-element arrays of
        // Look.
        uint64_t set = 0;
        glm::vec2 offset{0.0f}, scale{1.0f};  // KHR_texture_transform
        // Compares all members, so one image with two different samplers or transforms makes two
        // different looks.
        bool operator==(const TextureRef&) const = default;
    };

    // What a primitive's material draws besides its colour: its textures, their factors and
    // its glow. Primitives of one look share a draw.
    struct Look {
        TextureRef base, normal, emission, occlusion, metallicRoughness;
        float normalScale = 1;
        float occlusionStrength = 1;
        glm::vec3 glow{0.0f};
        bool ownHighlight = false;  // the material says how metallic or rough it is
        bool unlit = false;
        glm::vec2 metallicRoughnessFactors{1.0f};
        // Each of the file's uv sets moved and scaled as its textures' transform says.
        std::array<glm::vec2, 2> uvOffset{glm::vec2(0.0f), glm::vec2(0.0f)};
        std::array<glm::vec2, 2> uvScale{glm::vec2(1.0f), glm::vec2(1.0f)};
        // The file's uv set that becomes the mesh's first: the normal map's (its tangents are
        // made from the first), else the base colour's, else the glow's.
        uint64_t primarySet = 0;
        // The emission picture is not asked about because it shows only through glow: with an
        // emissiveFactor of 0, 0, 0 there is nothing of it to see.
        bool Drawn() const {
            return base.image >= 0 || normal.image >= 0 || occlusion.image >= 0 ||
                   glow != glm::vec3(0) || ownHighlight || unlit;
        }
        // A reference without an image keeps set 0 by default, so it is passed over and not taken
        // for a use of that set.
        bool UsesSet(uint64_t set) const {
            for (const TextureRef* t : {&base, &normal, &emission, &occlusion, &metallicRoughness})
                if (t->image >= 0 && t->set == set) return true;
            return false;
        }
        // RunFor finds its run by this comparison. A member added to Look takes part by itself and
        // can split primitives into more draws.
        bool operator==(const Look&) const = default;
    };
    // Triangles wait here until Flatten joins them: primitives of different looks may alternate in
    // the file, while a submesh needs one unbroken range of indices.
    struct Run {
        Look look;
        SubMesh part;
        std::vector<uint32_t> triangles;
    };

    // The codes are OpenGL's, which glTF stores as they are. The file is passed in only to report
    // an error, as a static method has no object of its own.
    static TextureSampler::Wrap WrapOf(uint64_t mode, const std::string& at, const GltfFile& file) {
        switch (mode) {
            case 10497:
                return TextureSampler::Wrap::Repeat;
            case 33071:
                return TextureSampler::Wrap::Clamp;
            case 33648:
                return TextureSampler::Wrap::MirroredRepeat;
            default:
                file.Fail(at, std::to_string(mode) + " is not a wrap mode");
        }
    }

    // A texture's sampler; without one, pictures repeat and are filtered as surfaces are.
    TextureSampler SamplerOf(const json& texture, const std::string& textureAt) const {
        TextureSampler out;
        if (!texture.contains("sampler")) return out;
        const size_t s =
            Index(texture["sampler"], textureAt + ".sampler", Array("samplers").size());
        const std::string at = "samplers[" + std::to_string(s) + "]";
        const json& sampler = Array("samplers")[s];
        if (!sampler.is_object()) Fail(at, "is not an object");
        out.wrapS = WrapOf(Unsigned(sampler, "wrapS", 10497, at), at + ".wrapS", *this);
        out.wrapT = WrapOf(Unsigned(sampler, "wrapT", 10497, at), at + ".wrapT", *this);
        // Without a magFilter the sampler keeps the value TextureSampler starts with, and the same
        // goes for minFilter below.
        if (sampler.contains("magFilter")) {
            const uint64_t mag = Unsigned(sampler, "magFilter", 0, at);
            if (mag != 9728 && mag != 9729) Fail(at + ".magFilter", "is neither 9728 nor 9729");
            out.mag =
                mag == 9728 ? TextureSampler::Filter::Nearest : TextureSampler::Filter::Linear;
        }
        if (sampler.contains("minFilter")) {
            using F = TextureSampler::Filter;
            using M = TextureSampler::Mip;
            struct Min {
                uint64_t code;
                F filter;
                M mip;
            };
            // One code holds two choices, the filter within a picture and the one between its mip
            // levels: 9985 comes apart into Linear and Nearest.
            static constexpr Min kMin[] = {
                {9728, F::Nearest, M::None},    {9729, F::Linear, M::None},
                {9984, F::Nearest, M::Nearest}, {9985, F::Linear, M::Nearest},
                {9986, F::Nearest, M::Linear},  {9987, F::Linear, M::Linear}};
            const uint64_t code = Unsigned(sampler, "minFilter", 0, at);
            const Min* found = std::find_if(std::begin(kMin), std::end(kMin),
                                            [&](const Min& m) { return m.code == code; });
            if (found == std::end(kMin))
                Fail(at + ".minFilter", std::to_string(code) + " is not a minification filter");
            out.min = found->filter;
            out.mip = found->mip;
        }
        return out;
    }

    // A file that only uses KHR_texture_transform is drawn without what of it is not read, as
    // the format allows; one that requires it is refused.
    void TransformNotRead(const std::string& where, const std::string& what) const {
        // Fail does not come back, so the warning is reached only when the extension is optional.
        // The caller then has to leave the transform out itself.
        if (transformRequired) Fail(where, what);
        Log::Warning(path + ": " + where + ": " + what + "; drawn without the transform");
    }

    // A number of an object, `fallback` without it; refused when it is not a finite number.
    float Number(const json& object, const char* name, float fallback,
                 const std::string& where) const {
        // Something that is not an object gives the fallback too, so LookOf can pass
        // pbrMetallicRoughness on without testing it first.
        if (!object.is_object() || !object.contains(name)) return fallback;
        const json& v = object[name];
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            Fail(where + "." + name, "is not a number");
        return v.get<float>();
    }

    // The texture a material's reference names, or none without the reference.
    TextureRef TextureOf(const json& material, const char* name, const std::string& where,
                         const std::string& materialName) {
        TextureRef ref;
        // contains is false on anything but an object, so a pbrMetallicRoughness of another type
        // reads as having no textures.
        if (!material.contains(name)) return ref;
        const std::string at = where + "." + name;
        const json& info = material[name];
        if (!info.is_object()) Fail(at, "is not an object");
        ref.set = Unsigned(info, "texCoord", 0, at);
        std::string setAt = at + ".texCoord";
        const json extensions = info.value("extensions", json::object());
        if (extensions.is_object() && extensions.contains("KHR_texture_transform")) {
            const std::string transformAt = at + ".extensions.KHR_texture_transform";
            const json& transform = extensions["KHR_texture_transform"];
            if (!transform.is_object()) Fail(transformAt, "is not an object");
            // Baked into the uv set, which a turn would not survive with two pictures on it.
            if (Number(transform, "rotation", 0, transformAt) != 0) {
                // Left before offset and scale are read, so a turned texture loses its whole
                // transform instead of keeping half of it. The texCoord inside the transform is
                // passed over as well.
                TransformNotRead(transformAt + ".rotation",
                                 "is not read, only offset and scale" + materialName);
                return FinishTexture(ref, info, at, setAt, materialName);
            }
            CheckNumbers(transform, "offset", 2, transformAt);
            CheckNumbers(transform, "scale", 2, transformAt);
            if (transform.contains("offset"))
                ref.offset = {transform["offset"][0].get<float>(),
                              transform["offset"][1].get<float>()};
            if (transform.contains("scale"))
                ref.scale = {transform["scale"][0].get<float>(),
                             transform["scale"][1].get<float>()};
            if (transform.contains("texCoord")) {
                // The extension's own texCoord overrides the one read above. setAt moves with it,
                // so that an error names the field that counted.
                ref.set = Unsigned(transform, "texCoord", 0, transformAt);
                setAt = transformAt + ".texCoord";
            }
        }
        return FinishTexture(ref, info, at, setAt, materialName);
    }

    // The rest of a texture reference once its uv set and transform are known.
    TextureRef FinishTexture(TextureRef ref, const json& info, const std::string& at,
                             const std::string& setAt, const std::string& materialName) const {
        if (ref.set > 1)
            Fail(setAt,
                 std::to_string(ref.set) + " is not read, only uv sets 0 and 1" + materialName);
        const size_t t =
            Index(info.value("index", json()), at + ".index", Array("textures").size());
        const json& texture = Array("textures")[t];
        const std::string textureAt = "textures[" + std::to_string(t) + "]";
        if (!texture.is_object() || !texture.contains("source"))
            Fail(textureAt + ".source", "is missing");
        // Signed, so that -1 can mean no texture. The index has been checked against "images"
        // here, and Picture relies on that.
        ref.image = static_cast<long>(
            Index(texture["source"], textureAt + ".source", Array("images").size()));
        ref.sampler = SamplerOf(texture, textureAt);
        return ref;
    }

    // Gathers the material into a value that can be compared. No picture is decoded here; that
    // waits until RunFor meets a look it does not know yet.
    Look LookOf(const json& primitive, const std::string& where) {
        Look look;
        if (!primitive.contains("material")) return look;
        const size_t m =
            Index(primitive["material"], where + ".material", Array("materials").size());
        const json& material = Array("materials")[m];
        const std::string at = "materials[" + std::to_string(m) + "]";
        if (!material.is_object()) Fail(at, "is not an object");
        const std::string name = material.value("name", json()).is_string()
                                     ? " (material \"" + material["name"].get<std::string>() + "\")"
                                     : "";
        const json pbr = material.value("pbrMetallicRoughness", json::object());
        const std::string pbrAt = at + ".pbrMetallicRoughness";
        look.base = TextureOf(pbr, "baseColorTexture", pbrAt, name);
        look.metallicRoughness = TextureOf(pbr, "metallicRoughnessTexture", pbrAt, name);
        look.normal = TextureOf(material, "normalTexture", at, name);
        look.emission = TextureOf(material, "emissiveTexture", at, name);
        look.occlusion = TextureOf(material, "occlusionTexture", at, name);
        // An image of 0 or more proves that the field exists and is an object. operator[] on a
        // const json must not be asked for a missing key.
        if (look.normal.image >= 0)
            look.normalScale = Number(material["normalTexture"], "scale", 1, at + ".normalTexture");
        // Strength is held to 0..1, so the baked value 1 + strength * (picture - 1) cannot fall
        // below 0.
        if (look.occlusion.image >= 0)
            look.occlusionStrength = std::clamp(
                Number(material["occlusionTexture"], "strength", 1, at + ".occlusionTexture"), 0.0f,
                1.0f);
        // Absent factors are read as 1 below, so this flag is what tells a file that says nothing
        // from one that chooses 1.
        look.ownHighlight =
            pbr.is_object() && (pbr.contains("metallicFactor") || pbr.contains("roughnessFactor") ||
                                look.metallicRoughness.image >= 0);
        look.metallicRoughnessFactors = {Number(pbr, "metallicFactor", 1, pbrAt),
                                         Number(pbr, "roughnessFactor", 1, pbrAt)};
        CheckNumbers(material, "emissiveFactor", 3, at);
        if (material.contains("emissiveFactor")) {
            const auto f = material["emissiveFactor"].get<std::vector<float>>();
            look.glow = {f[0], f[1], f[2]};
        }
        // A glow picture without a factor glows at full strength.
        if (look.emission.image >= 0 && look.glow == glm::vec3(0) &&
            !material.contains("emissiveFactor"))
            look.glow = glm::vec3(1);
        const json extensions = material.value("extensions", json::object());
        look.unlit = extensions.is_object() && extensions.contains("KHR_materials_unlit");
        // Has to follow the steps that settle glow, since it multiplies the result: a factor of
        // 0.5 with a strength of 4 gives 2. A negative strength counts as 0.
        if (extensions.is_object() && extensions.contains("KHR_materials_emissive_strength"))
            look.glow *=
                std::max(Number(extensions["KHR_materials_emissive_strength"], "emissiveStrength",
                                1, at + ".extensions.KHR_materials_emissive_strength"),
                         0.0f);
        // The first of these that has a picture decides. With the normal map on set 1 and the base
        // colour on set 0, primarySet is 1 and the base colour reads the mesh's second uv set.
        // Occlusion and metallic-roughness pictures have no say, and without any of the three it
        // stays 0.
        for (const TextureRef* t : {&look.normal, &look.base, &look.emission})
            if (t->image >= 0) {
                look.primarySet = t->set;
                break;
            }
        // Holds the first texture met on each uv set. The mesh stores its uv sets with the
        // transform already applied, so all pictures on one set have to agree on it.
        std::array<const TextureRef*, 2> transformed{nullptr, nullptr};
        for (const TextureRef* t :
             {&look.base, &look.normal, &look.emission, &look.occlusion, &look.metallicRoughness}) {
            if (t->image < 0) continue;
            const TextureRef*& first = transformed[t->set];
            if (first && (first->offset != t->offset || first->scale != t->scale)) {
                TransformNotRead(at, "moves or scales its textures on uv set " +
                                         std::to_string(t->set) +
                                         " in more than one way (KHR_texture_transform); one "
                                         "per uv set is read" +
                                         name);
                // Both sets go back to no transform, even the one without a conflict, and the
                // break keeps later textures from setting one again.
                look.uvOffset.fill(glm::vec2(0.0f));
                look.uvScale.fill(glm::vec2(1.0f));
                break;
            }
            first = t;
            look.uvOffset[t->set] = t->offset;
            look.uvScale[t->set] = t->scale;
        }
        return look;
    }

    // The decoded picture of images[index], shared by every texture that shows it. Its size is
    // read from its header and held to the picture budget and the model's own before decoding.
    std::shared_ptr<Sprite> Picture(long index) {
        if (index < 0) return nullptr;
        if (auto it = pictures.find(index); it != pictures.end()) return it->second;
        const std::string at = "images[" + std::to_string(index) + "]";
        const json& image = Array("images")[static_cast<size_t>(index)];
        if (!image.is_object()) Fail(at, "is not an object");
        std::vector<uint8_t> bytes;
        if (image.contains("uri")) {
            // A picture from a uri is held to the picture file limit, not to maxBufferBytes.
            bytes = Fetch(image["uri"], at + ".uri", picture::kMaxFileBytes);
        } else if (image.contains("bufferView")) {
            const View view = ViewAt(image["bufferView"], at + ".bufferView");
            bytes.assign(view.data, view.data + view.length);
        } else {
            Fail(at, "has neither a uri nor a bufferView");
        }
        std::string error;
        const std::optional<picture::Size> size = picture::ReadSize(bytes, error);
        if (!size) Fail(at, error);
        if (std::string over = picture::OverBudget(*size); !over.empty()) Fail(at, over);
        // Widened before multiplying: 65536 by 65536 no longer fits in 32 bits.
        const auto pixels =
            static_cast<uint64_t>(size->width) * static_cast<uint64_t>(size->height);
        // picturePixels does not exceed the limit, so the subtraction cannot wrap. With a limit of
        // 100 and 60 used, a picture of 40 pixels passes and one of 41 is refused. A picture used
        // again comes from the cache above and is not counted twice.
        if (pixels > limits.maxPicturePixels - picturePixels)
            Fail(at, "brings the model's pictures over " + std::to_string(limits.maxPicturePixels) +
                         " pixels");
        picturePixels += pixels;
        std::optional<picture::Decoded> decoded = picture::Decode(bytes, error);
        if (!decoded) Fail(at, error);
        auto sprite = std::make_shared<Sprite>(path + " " + at, decoded->width, decoded->height,
                                               std::move(decoded->rgba));
        return pictures.emplace(index, std::move(sprite)).first->second;
    }

    // An absent texture has image -1 and ends up with a null picture. secondUv follows the mesh's
    // order, not the file's: with primarySet 1, a texture on the file's set 0 reads the second uv
    // set.
    ModelTexture TextureFor(const TextureRef& ref, uint64_t primarySet) {
        ModelTexture out;
        out.picture = Picture(ref.image);
        out.sampler = ref.sampler;
        out.secondUv = ref.set != primarySet;
        return out;
    }

    // Looks the run up or appends it, so runs keep the order in which their looks were first met.
    // The reference points into `runs` and may go stale when a later call adds one, so AddMesh
    // holds it for one primitive only.
    Run& RunFor(const Look& look) {
        for (Run& run : runs)
            if (run.look == look) return run;
        Run& run = runs.emplace_back();
        run.look = look;
        SubMesh& part = run.part;
        part.baseColorMap = TextureFor(look.base, look.primarySet);
        part.normalMap = TextureFor(look.normal, look.primarySet);
        part.normalScale = look.normalScale;
        part.emissionMap = TextureFor(look.emission, look.primarySet);
        part.emission = look.glow;
        part.occlusionMap = TextureFor(look.occlusion, look.primarySet);
        part.occlusionStrength = look.occlusionStrength;
        part.ownHighlight = look.ownHighlight;
        part.unlit = look.unlit;
        const Highlight highlight =
            HighlightOf(look.metallicRoughnessFactors.x, look.metallicRoughnessFactors.y);
        part.specular = highlight.specular;
        part.shininess = highlight.shininess;
        part.metallicRoughnessMap = TextureFor(look.metallicRoughness, look.primarySet);
        part.metallicRoughness = look.metallicRoughnessFactors;
        return run;
    }

    // White stands for an absent factor, because multiplying by it leaves the vertex colours as
    // they are.
    glm::vec4 BaseColor(const json& primitive, const std::string& where) const {
        if (!primitive.contains("material")) return glm::vec4(1.0f);
        const size_t m =
            Index(primitive["material"], where + ".material", Array("materials").size());
        const json& material = Array("materials")[m];
        const json pbr = material.is_object()
                             ? material.value("pbrMetallicRoughness", json::object())
                             : json::object();
        const std::string at = "materials[" + std::to_string(m) + "].pbrMetallicRoughness";
        if (!pbr.is_object() || !pbr.contains("baseColorFactor")) return glm::vec4(1.0f);
        CheckNumbers(pbr, "baseColorFactor", 4, at);
        const auto c = pbr["baseColorFactor"].get<std::vector<float>>();
        return {c[0], c[1], c[2], c[3]};
    }

    // Appends the mesh's triangle primitives with the node's transform applied; a mesh named by
    // two nodes is added twice. The uv, uv2 and colour lists get one entry for each vertex, while
    // normals get one only if the primitive has them.
    void AddMesh(Mesh& mesh, size_t index, const glm::mat4& transform) {
        const std::string where = "meshes[" + std::to_string(index) + "]";
        const json& primitives = Member(Array("meshes")[index], "primitives", where);
        // The inverse transpose keeps normals at right angles to the surface under uneven scaling:
        // with a scale of 2 along x, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is
        // normalised.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
        // The mirror into the runtime's space turns the winding over, and so does a node
        // transform that mirrors: two mirrors keep it.
        const bool flip = glm::determinant(glm::mat3(transform)) >= 0;
        for (size_t p = 0; p < primitives.size(); ++p) {
            const std::string at = where + ".primitives[" + std::to_string(p) + "]";
            const json& primitive = primitives[p];
            if (!primitive.is_object() || !primitive.value("attributes", json()).is_object())
                Fail(at + ".attributes", "is missing");
            // Points, lines, strips and fans are skipped, not refused. An absent mode means
            // triangles.
            if (Unsigned(primitive, "mode", kTriangles, at) != kTriangles) continue;
            const json& attributes = primitive["attributes"];
            if (!attributes.contains("POSITION")) Fail(at + ".attributes.POSITION", "is missing");
            // Vertices of earlier primitives and nodes count too. Read refuses a primitive that
            // needs more than this, so the subtraction cannot wrap next time.
            const size_t room = limits.maxVertices - mesh.vertices.size();
            const std::vector<float> positions =
                Read(attributes["POSITION"], at + ".POSITION", 3, room);
            const size_t count = positions.size() / 3;
            // Empty for an absent attribute, otherwise exactly `count` elements, so the vertex
            // loop can use its subscripts unchecked. A longer attribute fails inside Read and a
            // shorter one fails here.
            auto perVertex = [&](const char* name, int components) {
                if (!attributes.contains(name)) return std::vector<float>();
                std::vector<float> values =
                    Read(attributes[name], at + "." + name, components, count);
                if (values.size() != count * components)
                    Fail(at + "." + name, "does not hold one value per vertex");
                return values;
            };
            const std::vector<float> normals = perVertex("NORMAL", 3);
            const std::vector<float> uv0 = perVertex("TEXCOORD_0", 2);
            const std::vector<float> uv1 = perVertex("TEXCOORD_1", 2);
            const std::vector<float> colors = perVertex("COLOR_0", 4);
            std::vector<uint32_t> indices;
            if (primitive.contains("indices")) {
                const std::vector<float> read =
                    Read(primitive["indices"], at + ".indices", 1, limits.maxIndices - indexTotal);
                for (const float i : read) {
                    // A float or normalised accessor can hold -1 or 0.5: neither names a vertex.
                    if (!(i >= 0) || i >= static_cast<float>(count) || i != std::floor(i))
                        Fail(at + ".indices", "names a vertex it does not have");
                    indices.push_back(static_cast<uint32_t>(i));
                }
            } else {
                // Without indices the vertices are taken three by three in their order: 0, 1, 2,
                // then 3, 4, 5.
                for (size_t i = 0; i < count; ++i) indices.push_back(static_cast<uint32_t>(i));
            }
            // The triangle loop takes three at a time, and a remainder would make it read past the
            // end.
            if (indices.size() % 3 != 0) Fail(at + ".indices", "is not whole triangles");
            // Read has already held an index accessor to this limit. The test matters for
            // primitives without indices, whose number follows from their vertices.
            if (indices.size() > limits.maxIndices - indexTotal)
                Fail(at, "has more triangles than a mesh may");
            indexTotal += indices.size();
            const Look look = LookOf(primitive, at);
            if (look.UsesSet(1) && uv1.empty())
                Fail(at + ".attributes.TEXCOORD_1",
                     "is missing, and its material draws a texture on uv set 1");
            // The first uv set of the mesh is the one most of the material's textures lie on.
            const size_t primary = look.primarySet == 1 ? 1 : 0;
            // With primary 1 the file's second set becomes the mesh's uv and its first becomes
            // uv2. TextureFor sets secondUv by the same rule, so the two have to change together.
            const std::vector<float>& first = primary == 1 ? uv1 : uv0;
            const std::vector<float>& second = primary == 1 ? uv0 : uv1;
            // `set` is the file's number for the uv set, because uvScale and uvOffset are kept by
            // that number. A uv of 0.5 with scale 2 and offset 0.25 becomes 1.25. A missing set
            // gives zeros.
            auto moved = [&](const std::vector<float>& uv, size_t i, size_t set) {
                if (uv.empty()) return glm::vec2(0);
                return glm::vec2(uv[i * 2], uv[i * 2 + 1]) * look.uvScale[set] + look.uvOffset[set];
            };
            Run& run = RunFor(look);
            std::vector<uint32_t>& triangles = run.triangles;

            // Taken before the loop adds vertices, so it is the mesh's index for this primitive's
            // vertex 0.
            const auto base = static_cast<uint32_t>(mesh.vertices.size());
            // The base colour factor goes into the vertex colours and is not part of Look, so
            // primitives that differ in nothing else still share a draw.
            const glm::vec4 color = BaseColor(primitive, at);
            for (size_t i = 0; i < count; ++i) {
                glm::vec3 position = transform * glm::vec4(positions[i * 3], positions[i * 3 + 1],
                                                           positions[i * 3 + 2], 1);
                // The mirror comes after the node's transform, which is given in the file's own
                // space. Normals take the same mirror below.
                position.x = -position.x;
                mesh.vertices.push_back(position);
                if (!normals.empty()) {
                    glm::vec3 n = normalMatrix *
                                  glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
                    n.x = -n.x;
                    // A normal of length 0 cannot be normalised without dividing by zero, so
                    // straight up stands in for it.
                    mesh.normals.push_back(glm::length(n) > 0 ? glm::normalize(n)
                                                              : glm::vec3(0, 1, 0));
                }
                // Both uv lists grow for each vertex even where the file has no such set, which
                // keeps them in step with the vertices.
                mesh.uv.push_back(moved(first, i, primary));
                mesh.uv2.push_back(moved(second, i, 1 - primary));
                glm::vec4 c = color;
                if (!colors.empty())
                    c *= glm::vec4(colors[i * 4], colors[i * 4 + 1], colors[i * 4 + 2],
                                   colors[i * 4 + 3]);
                mesh.colors.push_back(c);
            }
            // One primitive without normals is enough: the list no longer lines up with the
            // vertices, and ReadGltfMesh has them recalculated for the whole mesh.
            if (normals.empty()) missingNormals = true;
            // Has to follow the vertex loop, because it reads the uv of the vertices from `base`
            // to the end of the mesh.
            if (run.part.occlusionMap) BakeOcclusion(mesh, base, run.part);
            // (b - a) x (c - a) along the outward normal, as Mesh keeps them.
            for (size_t t = 0; t < indices.size(); t += 3) {
                // With flip the second and third corners change places: indices 0, 1, 2 on a base
                // of 10 are stored as 10, 12, 11.
                triangles.push_back(base + indices[t]);
                triangles.push_back(base + indices[t + (flip ? 2 : 1)]);
                triangles.push_back(base + indices[t + (flip ? 1 : 2)]);
            }
        }
    }

    // The occlusion picture's value at each of the vertices from `first` on, for drawing lit
    // at the vertices: bilinear, wrapped as its sampler says.
    static void BakeOcclusion(Mesh& mesh, size_t first, const SubMesh& part) {
        // Earlier primitives may have had no occlusion picture. Their vertices are filled up with
        // 1, so that entry v belongs to vertex v.
        mesh.occlusion.resize(first, 1.0f);
        const Sprite& picture = *part.occlusionMap.picture;
        const int w = picture.width(), h = picture.height();
        const std::vector<unsigned char>& pixels = picture.Pixels();
        const TextureSampler& sampler = part.occlusionMap.sampler;
        auto wrap = [](int i, int size, TextureSampler::Wrap mode) {
            switch (mode) {
                case TextureSampler::Wrap::Clamp:
                    return std::clamp(i, 0, size - 1);
                case TextureSampler::Wrap::MirroredRepeat: {
                    // % of a negative number is negative in C++, so a whole period is added before
                    // the second %. With size 4 the period is 8: 4 gives 3, 5 gives 2 and -1 gives
                    // 0.
                    const int period = ((i % (2 * size)) + 2 * size) % (2 * size);
                    return period < size ? period : 2 * size - 1 - period;
                }
                default:
                    // Repeats, for negative positions too: with size 4, 4 gives 0 and -1 gives 3.
                    return ((i % size) + size) % size;
            }
        };
        // A pixel is four bytes, and glTF keeps occlusion in the red one, which comes first. In a
        // picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
        auto red = [&](int x, int y) {
            return pixels[(static_cast<size_t>(wrap(y, h, sampler.wrapT)) * w +
                           wrap(x, w, sampler.wrapS)) *
                          4] /
                   255.0f;
        };
        for (size_t v = first; v < mesh.vertices.size(); ++v) {
            const glm::vec2 uv = part.occlusionMap.secondUv ? mesh.uv2[v] : mesh.uv[v];
            // Far coordinates lose nothing that matters by being brought near 0 first.
            const float x = std::fmod(uv.x, 4096.0f) * w - 0.5f,
                        y = std::fmod(uv.y, 4096.0f) * h - 0.5f;
            // The half taken off above puts pixel centres on whole numbers: in a picture 4 wide, u
            // 0.5 gives x 1.5, so x0 is 1, fx is 0.5 and pixels 1 and 2 count equally. floor is
            // needed because a plain cast would turn -0.5 into 0, not -1.
            const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
            const float fx = x - x0, fy = y - y0;
            // Mixes the two pixels of each row by fx and then the two rows by fy. red wraps each
            // position, so x0 + 1 and y0 + 1 may lie past the edge.
            const float value = (red(x0, y0) * (1 - fx) + red(x0 + 1, y0) * fx) * (1 - fy) +
                                (red(x0, y0 + 1) * (1 - fx) + red(x0 + 1, y0 + 1) * fx) * fy;
            // Strength fades between 1, no occlusion, and the picture's value: 0.4 at strength 0.5
            // gives 1 + 0.5 * (0.4 - 1) = 0.7.
            mesh.occlusion.push_back(1 + part.occlusionStrength * (value - 1));
        }
    }

public:
    // Set while Flatten runs, so it means something only after that call.
    bool missingNormals = false;

private:
    bool transformRequired = false;  // KHR_texture_transform in extensionsRequired
    std::string path;
    const GltfFileReader& reader;
    const GltfLimits& limits;
    json doc;
    std::optional<std::vector<uint8_t>> bin;  // a binary file's own buffer
    std::unordered_map<size_t, std::vector<uint8_t>> buffers;
    std::map<long, std::shared_ptr<Sprite>> pictures;
    // Pixels of the different pictures accepted so far, at most limits.maxPicturePixels.
    uint64_t picturePixels = 0;
    // In the order their looks were first met, which becomes the order of the mesh's submeshes.
    std::vector<Run> runs;
    // Indices of all primitives added so far, across the runs. It stays within limits.maxIndices,
    // which the subtractions in AddMesh depend on.
    size_t indexTotal = 0;
};

}  // namespace

// Works from bytes in memory and calls `files` for each uri that is not a data URI. `path` only
// names the mesh, its pictures and the errors.
Mesh ReadGltfMesh(const std::string& bytes, const std::string& path, const GltfFileReader& files,
                  const GltfLimits& limits) {
    GltfFile file(bytes, path, files, limits);
    Mesh mesh = file.Flatten();
    // The file's normals are kept only if each vertex brought one; otherwise they are all made
    // anew from the triangles.
    if (file.missingNormals || mesh.normals.size() != mesh.vertices.size())
        mesh.RecalculateNormals();
    // A second uv set of nothing but zeros carries no information and is dropped. A list that is
    // already empty compares equal and stays empty.
    if (mesh.uv2 == std::vector<glm::vec2>(mesh.uv2.size(), glm::vec2(0))) mesh.uv2.clear();
    // Comes last, after the final change to the mesh's lists.
    mesh.MarkChanged();
    return mesh;
}

// `file` is the place on disk to read from, while `path` is the name that errors and the mesh
// carry. Files named by a uri are looked up from the folder of `file`.
std::shared_ptr<Mesh> LoadGltfMeshFile(const std::string& file, const std::string& path,
                                       const GltfLimits& limits) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    auto readFile = [&](const std::filesystem::path& name, size_t maxBytes,
                        const std::string& what) {
        // The overloads that take an error code do not throw for a file system error, so such
        // failures come out as a ContentError like the rest.
        std::error_code error;
        if (!std::filesystem::is_regular_file(name, error))
            throw ContentError(path + ": " + what + " is not a file");
        // Known and tested before the vector is allocated, so an oversized file costs no memory.
        const auto size = std::filesystem::file_size(name, error);
        if (error || size > maxBytes)
            throw ContentError(path + ": " + what + " is larger than " + std::to_string(maxBytes) +
                               " bytes");
        std::ifstream in(name, std::ios::binary);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        // read fails when it gets fewer bytes than asked for, so a file that has become shorter
        // since its size was taken is an error and not a half-filled vector.
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
            throw ContentError(path + ": " + what + " cannot be read");
        return bytes;
    };
    // The document itself is held to the buffer limit, as a binary file carries its buffer inside.
    const std::vector<uint8_t> text = readFile(file, limits.maxBufferBytes, "the file");
    // Captures this function's locals by reference, so it must not be kept beyond the ReadGltfMesh
    // call below.
    const GltfFileReader files = [&](const std::string& uri, size_t maxBytes) {
        // A subfolder, as in "textures/wood.png", is let through. An absolute path is refused, and
        // so is ".." anywhere in the text, even within a name like "a..b.bin".
        const std::filesystem::path relative(uri);
        if (uri.empty() || relative.is_absolute() || uri.find("..") != std::string::npos ||
            uri.find(':') != std::string::npos || uri.find('\\') != std::string::npos)
            throw ContentError(path + ": \"" + uri + "\" is not a plain file name beside the mesh");
        return readFile(folder / relative, maxBytes, "\"" + uri + "\"");
    };
    return std::make_shared<Mesh>(
        ReadGltfMesh(std::string(text.begin(), text.end()), path, files, limits));
}

}  // namespace engine
