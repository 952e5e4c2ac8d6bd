/*
 * Registers a small component with two fields and two actions, and checks that the JSON type list
 * names them under its type.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/TypeList.h"
#include "platform/engine/Reflection.h"

namespace tw {
namespace {

class Dial : public Component {
public:
    int notch = 0;
    float speed = 1;
    void Up() { ++notch; }
    void Down() { --notch; }
    static void Reflect(TypeBuilder<Dial>& b) {
        b.Field("notch", &Dial::notch)
            .Field("speed", &Dial::speed)
            .Action("Up", &Dial::Up)
            .Action("Down", &Dial::Down);
    }
};

TEST(TypeListTest, NamesEachTypesFieldsAndActionsInTheOrderTheyRegister) {
    TypeRegistry::Get().Register<Dial>("Dial");
    nlohmann::ordered_json list = TypeList();
    ASSERT_TRUE(list["types"].contains("Dial")) << list.dump(1);
    // An ordered_json object keeps insertion order and compares by it, so fields must precede
    // actions; Up before Down rules out alphabetical sorting.
    EXPECT_EQ(list["types"]["Dial"],
              nlohmann::ordered_json::parse(
                  R"({"fields": ["notch", "speed"], "actions": ["Up", "Down"]})"));
}

}  // namespace
}  // namespace tw
