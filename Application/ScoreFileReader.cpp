#include "Application/ScoreFileReader.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(ScoreFileReader, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setFormManager:", &ScoreFileReader::setFormManager);
})

ScoreFileReader::ScoreFileReader()
    : listForm_(CompoundForm::listForm()), valueForm_(SimpleForm::valueForm()) {}

void ScoreFileReader::setFormManager(ns::Object*) {}
