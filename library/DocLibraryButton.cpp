/*
 * Keeps one document's button in step with its library entry and with the search text. An entry
 * change just clears `built`, by way of a task for the rendering thread; the next `update` of a
 * shown button does the rebuild, and `applySearch` calls it when the button is stale or its
 * visibility changed. `update` compares the entry's values with the copies held here and remakes
 * the texts that differ. Texts and cover hang below the face node made by `LibraryButton::build`,
 * so they scale with it.
 */
#include "library/DocLibraryButton.h"

#include "app/context/AppContext.h"
#include "engine/image/GenericBitmap.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "library/LibraryDatabaseEntry.h"
#include "library/LibraryMaterials.h"

namespace marqo {

namespace {

// The narrowest a text is squeezed to fit the button: a quarter of its natural width.
constexpr float kMaxSqueeze = 4;

// The search compares ASCII letters without regard to case.
std::wstring upperAscii(const std::string& utf8) {
    std::wstring text = wideFromUtf8(utf8);
    // Characters outside a to z stay as they are: "Café" becomes "CAFé", so a search has to carry
    // the same é to find it.
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

}  // namespace

DocLibraryButton::DocLibraryButton(std::shared_ptr<AppContext> ctx,
                                   const std::shared_ptr<LibraryDatabaseEntry>& e)
    : LibraryButton(std::move(ctx)), entry(e) {}

std::shared_ptr<DocLibraryButton> DocLibraryButton::create(const std::shared_ptr<AppContext>& ctx,
                                                           const std::shared_ptr<LibraryDatabaseEntry>& entry,
                                                           const std::shared_ptr<brisel::Node>& parent) {
    // A shared pointer has to own the button before the listener is added: `onDBEntryUpdate` calls
    // `weak_from_this`, which gives an empty pointer for an object without an owner.
    std::shared_ptr<DocLibraryButton> button(new DocLibraryButton(ctx, entry));
    // `this` is safe in the listener: the destructor removes it before anything goes.
    DocLibraryButton* self = button.get();
    button->listenerId = entry->addListener([self](const auto& changed) { self->onDBEntryUpdate(changed); });
    Config& config = ctx->config;
    button->build(parent, 0, 0, config.getCachedFloat(Config::FloatKey::LibraryViewDocumentsButtonWidth),
                  config.getCachedFloat(Config::FloatKey::LibraryViewDocumentsButtonHeight));
    button->setCommand("OpenDocUuid " + entry->getUuid());
    return button;
}

DocLibraryButton::~DocLibraryButton() {
    if (auto e = entry.lock(); e && listenerId != 0) {
        e->removeListener(listenerId);
        listenerId = 0;
    }
}

// Several changes before the next `update` end in one rebuild, as the task merely clears a flag.
// If the button is gone when the task runs, the weak pointer makes it do nothing.
void DocLibraryButton::onDBEntryUpdate(const std::shared_ptr<LibraryDatabaseEntry>&) {
    context->scheduler.postTo(
        1,
        [weak = weak_from_this()] {
            if (auto button = weak.lock()) button->built = false;
        },
        0);
}

void DocLibraryButton::applySearch(const std::wstring& searchText) {
    const bool wasHidden = hidden;
    if (searchText.empty()) {
        hidden = false;
    } else {
        // A substring test on both texts: the title "Abba" is kept as "ABBA", so "BB" finds it and
        // "bb" does not.
        hidden = searchedArtist.find(searchText) == std::wstring::npos &&
                 searchedName.find(searchText) == std::wstring::npos;
    }
    if (hidden != wasHidden || !built) update();
}

void DocLibraryButton::update() {
    LibraryButton::update();
    if (auto position = positionNode.lock()) position->setVisible(!hidden);
    // Hidden buttons make no text nodes, which saves work in a large library; `built` stays false,
    // so the rebuild follows once the search shows the button.
    if (built || hidden) return;
    const std::shared_ptr<LibraryDatabaseEntry> e = entry.lock();
    if (!e) return;
    const LibraryDatabaseEntry::Info info = e->getInfo();
    if (info.title != name) {
        name = info.title;
        searchedName = upperAscii(name);
        buildNameText();
    }
    if (info.artist != artist) {
        artist = info.artist;
        searchedArtist = upperAscii(artist);
        buildArtistText();
    }
    if (info.fileName != fileName) {
        fileName = info.fileName;
        buildFileText();
    }
    // `setCover` runs even without a texture, so that the cover node exists with its material;
    // `coverSet` then stays false and the next rebuild asks the entry again.
    if (!coverSet) {
        std::shared_ptr<brisel::Texture> texture;
        if (const std::shared_ptr<GenericBitmap> bitmap = e->getCover()) texture = bitmap->createTexture();
        coverSet = texture != nullptr;
        setCover(texture);
    }
    built = true;
}

void DocLibraryButton::setPosition(float x, float y) {
    const std::shared_ptr<brisel::Node> position = positionNode.lock();
    if (!position) return;
    position->setPosition(x, y, position->getLocalMatrix().z());
}

void DocLibraryButton::buildText(std::weak_ptr<brisel::Node>& slot, const std::string& text,
                                 const std::string& material, float textHeight, float y) {
    if (auto old = slot.lock()) old->removeFromParent();
    slot.reset();
    const std::shared_ptr<brisel::Node> face = faceNode.lock();
    if (text.empty() || !face) return;
    // Right of the Bh x Bh cover square at the left end, with 15 pixels to spare on the right.
    const float x0 = height - width / 2;
    // With a width of 400 and a height of 100 the face runs from -200 to 200 and the cover square
    // from -200 to -100; x0 is -100 and the room 200 + 100 - 15 = 285.
    const float maxWidth = width / 2 - x0 - 15;
    brisel::TextSize size;
    // A text is squeezed into the room; squeezed below a quarter its characters are too narrow
    // to read, so the characters past four times the room are not built at all.
    auto node = makeLibraryText(*context, face, material, wideFromUtf8(text), 1, 0, textHeight, x0, y, 0.1f,
                                &size, maxWidth * kMaxSqueeze);
    // Only x is scaled, so the letters keep their height: in a room of 285 a text 570 wide gets
    // 0.5. The text starts at the node's origin, so its left end stays at x0.
    if (size.width > maxWidth) node->setScale(maxWidth / size.width, 1, 1);
    slot = node;
}

// The three lines are placed from the face's centre, y downwards: title at -25, artist at 0, file
// name at 30.
void DocLibraryButton::buildNameText() {
    buildText(nameNode, name, "libraryview.docbutton.name.text", 20, -25);
}

void DocLibraryButton::buildArtistText() {
    buildText(artistNode, artist, "libraryview.docbutton.artist.text", 18, 0);
}

void DocLibraryButton::buildFileText() {
    buildText(fileNode, fileName, "libraryview.docbutton.file.text", 13, 30);
}

void DocLibraryButton::setCover(const std::shared_ptr<brisel::Texture>& texture) {
    const std::shared_ptr<brisel::Node> face = faceNode.lock();
    if (!face) return;
    std::shared_ptr<brisel::Node> cover = coverNode.lock();
    if (!cover) {
        const float coverSize =
            context->config.getCachedFloat(Config::FloatKey::LibraryViewDocumentsCoverSize);
        // Transparent like the face, so the depth sort draws it after the face it lies on.
        cover = brisel::Node::createChild(face, brisel::Node::kTransparent);
        cover->setMesh(brisel::MeshBuilder().unitCXY(0));
        brisel::Matrix4f scale;
        scale.m[0] = coverSize;
        scale.m[5] = coverSize;
        // This replaces the whole matrix, its translation included, so the position has to be set
        // afterwards.
        cover->setLocalMatrix(scale);
        // The middle of the cover square: width 400 and height 100 give -150. The depth 0.01 lies
        // between the face at 0 and the texts at 0.1.
        cover->setPosition((height - width) / 2, 0, 0.01f);
        coverNode = cover;
    }
    const std::shared_ptr<brisel::Material> material =
        libraryMaterial(*context, "library.docbutton.coverimg");
    if (!material) {
        cover->setVisible(false);
        return;
    }
    cover->setMaterial(material, false);
    if (texture) cover->setTexture(0, texture);
}

}  // namespace marqo
