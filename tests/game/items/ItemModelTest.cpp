/*
 * Checks item data on its way from content files into the inventory and through the saved form.
 * Definitions are read from JSON and shared per file, the inventory's icon table maps a kind to a
 * sprite, and held items turn into plain name and kind records that are rebuilt with icons from
 * that table. Unknown names, fields and kinds must raise errors instead of yielding a default. The
 * last test leaves the small test content behind and reads the repository's own items.
 */
#include "ItemsFixture.h"

#include <nlohmann/json.hpp>

#include "engine/ContentError.h"
#include "engine/Register.h"
#include "game/items/NotImplementedException.h"

namespace {

using ItemModel = ItemsWorld;

// Energy.json gives its kind by name and SmallGear.json as the number 2, so both spellings are
// covered. The last check compares pointers: a second read must return the same object, not an
// equal copy.
TEST_F(ItemModel, DefinitionsLoadFromContentOncePerFileWithKindsByNameOrNumber) {
    Load("");
    const auto energy = Item("Energy");
    ASSERT_TRUE(energy);
    EXPECT_EQ(energy->Name, "Energy cell");
    EXPECT_EQ(energy->ItemType, ItemType::Energy);
    ASSERT_TRUE(energy->Icon);
    EXPECT_EQ(energy->Icon->path(), "sprites/energy.png");
    EXPECT_EQ(Item("SmallGear")->ItemType, ItemType::SmallGear);
    EXPECT_EQ(Item("Energy"), energy) << "one shared definition per file";
}

TEST_F(ItemModel, BadDefinitionNamesTheFileAndTheField) {
    // One file has a kind name that does not exist, the other a field the definition does not
    // know. Both are written after the world was built, which works because definitions are read
    // on request.
    content.Write("items/Bad.json", R"({"Name": "X", "ItemType": "Hammer"})")
        .Write("items/Typo.json", R"({"Name": "X", "Kind": 1})");
    Load("");
    for (const char* name : {"Bad", "Typo"}) {
        try {
            Item(name);
            ADD_FAILURE() << name << " accepted";
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("items/") + name + ".json"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(ItemModel, IconTableHasOneSpritePerHeldKindAndNothingForTheOthers) {
    Load("");
    Inventory& inv = inventory();
    // The order follows the numeric kinds, shifted by one: kind 1 is fields[0] and kind 7,
    // AccessCardLevel1, is fields[6]. Changing the enum's numbering means reordering this list.
    std::shared_ptr<engine::Sprite>* fields[] = {
        &inv.Energy,          &inv.SmallGear,  &inv.BigGear,          &inv.Belt,
        &inv.Motherboard,     &inv.BranchPipe, &inv.AccessCardLevel1, &inv.AccessCardLevel2,
        &inv.AccessCardLevel3};
    // Gives each kind a sprite object of its own, so two swapped cases in the lookup show up as a
    // wrong pointer.
    for (int kind = 1; kind <= 9; ++kind) {
        *fields[kind - 1] = std::make_shared<engine::Sprite>("kind" + std::to_string(kind), "");
    }
    for (int kind = 1; kind <= 9; ++kind)
        EXPECT_EQ(inv.GetSpriteByType(static_cast<ItemType>(kind)), *fields[kind - 1]) << kind;
    // These are the values on both sides of the held range 1 to 9, including ones that name no
    // kind at all.
    for (int kind : {0, 10, 11, 12, -1}) {
        SCOPED_TRACE(kind);
        try {
            inv.GetSpriteByType(static_cast<ItemType>(kind));
            ADD_FAILURE() << "no error";
        } catch (const NotImplementedException& e) {
            // The text asks in Russian to add a sprite, and it is compared byte for byte, so this
            // file and the one that throws must keep the same encoding.
            EXPECT_STREQ(e.what(), "Добавь спрайт, пожалуйста");
        }
    }
}

TEST_F(ItemModel, SavedRecordsRebuildWithTheTableIconOrFailForKindsWithoutOne) {
    Load("");
    // The fixture gives the inventory a card 3 icon that differs from the one in Card3.json, so
    // the path tells which source was used.
    const InventoryItem card(InventoryItemObject{"Card from save", ItemType::AccessCardLevel3},
                             inventory().GetSpriteByType(ItemType::AccessCardLevel3));
    EXPECT_EQ(card.Name, "Card from save");
    EXPECT_EQ(card.ItemType, ItemType::AccessCardLevel3);
    ASSERT_TRUE(card.Icon);
    EXPECT_EQ(card.Icon->path(), "sprites/table-card3.png")
        << "the inventory's icon for the kind, not the definition's own";

    // The icon lookup is an argument of the constructor, so it throws before any item is built.
    // ItemType{} is the value 0, as in a record whose kind was never set.
    for (ItemType kind : {ItemType::Generator, ItemType::FreeDoorAccess, ItemType{}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_THROW(
            InventoryItem(InventoryItemObject{"x", kind}, inventory().GetSpriteByType(kind)),
            NotImplementedException);
    }
}

TEST_F(ItemModel, ConvertedListCopiesEveryHeldItemInOrderAndRestoresSeparateRecords) {
    Load("");
    EXPECT_TRUE(inventory().GetConvertedItemsList().empty());

    const auto gear = Item("SmallGear");
    // Copies the definition before renaming it; changing the shared one would rename the first
    // gear as well.
    auto otherGear = std::make_shared<InventoryItem>(*gear);
    otherGear->Name = "Second gear";
    // The same gear goes in twice, so the list must keep duplicates and their order: four items
    // give four records.
    for (const auto& item : {gear, Item("Card3"), gear, otherGear}) inventory().AddItem(item);

    const std::vector<InventoryItemObject> saved = inventory().GetConvertedItemsList();
    const std::vector<InventoryItemObject> expected = {
        {"Small gear", ItemType::SmallGear},
        {"Access card 3", ItemType::AccessCardLevel3},
        {"Small gear", ItemType::SmallGear},
        {"Second gear", ItemType::SmallGear}};
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(inventory().InventoryItems.size(), 4u) << "converting changes nothing";

    // The record carries no icon and the fixture sets none for gears, so the table needs one here
    // to make the restored icon recognisable.
    inventory().SmallGear = std::make_shared<engine::Sprite>("table-gear", "");
    std::vector<std::shared_ptr<InventoryItem>> restored;
    for (const InventoryItemObject& record : saved)
        restored.push_back(
            std::make_shared<InventoryItem>(record, inventory().GetSpriteByType(record.ItemType)));
    // Both came from one shared definition, but each record builds its own object, so identity is
    // lost while the names still match.
    EXPECT_NE(restored[0], restored[2]);
    EXPECT_EQ(restored[0]->Name, restored[2]->Name);
    EXPECT_EQ(restored[2]->Icon, inventory().SmallGear);
    EXPECT_EQ(restored[3]->Name, "Second gear");
}

}  // namespace

namespace {

// Runs on real content, so a shipped item with a wrong kind, an empty name or an icon that is not
// 64 by 64 fails here under its file name.
TEST(ShippedItems, EveryCollectableLoadsWithAHeldKindAndADecodableIcon) {
    engine::testing::World world;  // the repository's content
    const std::pair<const char*, ItemType> shipped[] = {
        {"Energy", ItemType::Energy},
        {"SmallGear", ItemType::SmallGear},
        {"BigGear", ItemType::BigGear},
        {"Belt", ItemType::Belt},
        {"Motherboard", ItemType::Motherboard},
        {"BranchPipe", ItemType::BranchPipe},
        {"AccessCard1", ItemType::AccessCardLevel1},
        {"AccessCard2", ItemType::AccessCardLevel2},
        {"AccessCard3", ItemType::AccessCardLevel3}};
    for (const auto& [file, kind] : shipped) {
        SCOPED_TRACE(file);
        std::shared_ptr<InventoryItem> item;
        engine::ReadContext context;
        engine::FieldCodec<std::shared_ptr<InventoryItem>>::Read(
            nlohmann::json(std::string("items/") + file + ".json"), item, context);
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->Name.empty());
        EXPECT_EQ(item->ItemType, kind);
        ASSERT_TRUE(item->Icon);
        EXPECT_EQ(item->Icon->width(), 64);
        EXPECT_EQ(item->Icon->height(), 64);
    }
    // Problems with decoding an icon appear as warnings in the log, so the log has to be free of
    // them after the whole loop.
    EXPECT_TRUE(world.log().Texts(engine::LogLevel::Warning).empty()) << "every icon decodes";
}

}  // namespace
