#include "program.h"

#include "grabber_window.h"
#include "main_window.h"
#include "settings_panel.h"

namespace rubrikon::app {

Program::Program(Dialogs& dialogs) {
  form1_ = std::make_unique<TForm1>(settings_, dialogs);
  form2_ = std::make_unique<TForm2>(settings_);
  form3_ = std::make_unique<TForm3>();
  // Closing the main window ends the program, whatever else is open.
  form2_->setAttribute(Qt::WA_QuitOnClose, false);
  form3_->setAttribute(Qt::WA_QuitOnClose, false);
  form1_->set_windows(form2_.get(), form3_.get());
}

Program::~Program() = default;

}  // namespace rubrikon::app
