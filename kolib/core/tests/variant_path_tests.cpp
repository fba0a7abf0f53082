// Path variants: conversion to and from text, cloning and comparison.
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "variant_test_support.h"

namespace variant_path_tests {

using kotest::StringVariant;
using kotest::Text;

// The variant is used after the local path has gone out of scope, so it has to keep the path alive
// by itself.
Ko::Variant PathVariant(const char* text)
{
    Ko::Path path(text);
    EXPECT_FALSE(!path);
    Ko::Variant variant;
    Ko_InitVariantFromPath(&variant, path.Get());
    return variant;
}

TEST(VariantPath, TextBecomesAPathAndBack)
{
    const Ko::Variant text = StringVariant("/srv/images/study 1/a.dcm");
    Ko::Variant path;
    ASSERT_EQ(Ko_ConvertVariant(&path, &text, Ko::VariantTypePath), S_OK);
    ASSERT_EQ(path.type, Ko::VariantTypePath);
    ASSERT_NE(path.value.path, nullptr);
    EXPECT_EQ(Ko::Path(path.value.path).ToString(), "/srv/images/study 1/a.dcm");

    Ko::Variant back;
    ASSERT_EQ(Ko_ConvertVariant(&back, &path, Ko::VariantTypeString), S_OK);
    EXPECT_EQ(Text(back.value.string), "/srv/images/study 1/a.dcm");

    // Null does not survive the round trip: a null path becomes a String variant with a null
    // string, but a null string becomes a path object whose text is empty. Code that reads
    // value.path after a conversion from text therefore gets an object in both cases tested here.
    Ko::Variant nullPath;
    Ko_InitVariantFromPath(&nullPath, nullptr);
    Ko::Variant nullText;
    ASSERT_EQ(Ko_ConvertVariant(&nullText, &nullPath, Ko::VariantTypeString), S_OK);
    EXPECT_EQ(nullText.type, Ko::VariantTypeString);
    EXPECT_EQ(nullText.value.string, nullptr);

    Ko::Variant nullString;
    Ko_InitVariantFromString(&nullString, nullptr);
    Ko::Variant emptyPath;
    ASSERT_EQ(Ko_ConvertVariant(&emptyPath, &nullString, Ko::VariantTypePath), S_OK);
    ASSERT_NE(emptyPath.value.path, nullptr);
    EXPECT_EQ(Ko::Path(emptyPath.value.path).ToString(), "");
}

TEST(VariantPath, CloneMakesANewPathOfTheSameText)
{
    // The drive letter and the backslashes are expected back unchanged, so neither making the path
    // nor cloning it may rewrite separators.
    const Ko::Variant path = PathVariant("C:\\Data\\x.txt");
    Ko::Variant clone;
    ASSERT_EQ(Ko_CloneVariant(&clone, &path), S_OK);
    ASSERT_NE(clone.value.path, nullptr);
    EXPECT_NE(clone.value.path, path.value.path);
    EXPECT_EQ(Ko::Path(clone.value.path).ToString(), "C:\\Data\\x.txt");

    // Conversion to Unknown hands out the very object the path variant holds, seen through its
    // IUnknown, where the clone above had to be a different object.
    Ko::Variant shared;
    ASSERT_EQ(Ko_ConvertVariant(&shared, &path, Ko::VariantTypeUnknown), S_OK);
    EXPECT_EQ(shared.value.unknown, static_cast<IUnknown*>(path.value.path));
}

TEST(VariantPath, PathsCompareByEquality)
{
    const Ko::Variant first = PathVariant("/a/b");
    // The doubled separator makes no difference to equality, so this path equals /a/b although the
    // texts differ.
    const Ko::Variant same = PathVariant("/a//b");
    const Ko::Variant other = PathVariant("/a/c");
    Ko::Variant none;
    Ko_InitVariantFromPath(&none, nullptr);
    EXPECT_EQ(Ko_CompareVariant(&first, &same), 0);
    EXPECT_EQ(Ko_CompareVariant(&first, &other), 1);
    EXPECT_EQ(Ko_CompareVariant(&other, &first), 1);  // an equality test, not an order
    // Against a null path the sign does depend on the order of the arguments: -1 with the null one
    // first, 1 with it second.
    EXPECT_EQ(Ko_CompareVariant(&none, &first), -1);
    EXPECT_EQ(Ko_CompareVariant(&first, &none), 1);
    // Text is turned into a path before it is compared.
    const Ko::Variant text = StringVariant("/a/b");
    EXPECT_EQ(Ko_CompareVariant(&first, &text), 0);
}

}  // namespace variant_path_tests
