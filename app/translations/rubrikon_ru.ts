<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>rubrikon</name>
    <message>
        <source>Rubric</source>
        <translation>Киноварь</translation>
    </message>
    <message>
        <source>The text is empty: type or load a text to convert</source>
        <translation>Текст пуст: наберите или загрузите текст для преобразования</translation>
    </message>
    <message>
        <source>Lines added: %1 (of them already in the base: %2)</source>
        <translation>Добавлено строк: %1 (из них уже были в базе: %2)</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Без имени</translation>
    </message>
    <message>
        <source>%1 names a text file; the document is saved as rich text. Choose a name ending in .rtf.</source>
        <translation>%1 — имя текстового файла, а документ сохраняется в формате RTF. Выберите имя, оканчивающееся на .rtf.</translation>
    </message>
    <message>
        <source>The database directory %1 does not exist.</source>
        <translation>Папки баз %1 не существует.</translation>
    </message>
    <message>
        <source>The database directory %1 lacks %2: %3.</source>
        <translation>В папке баз %1 нет %2: %3.</translation>
    </message>
    <message>
        <source>a base the conversion needs</source>
        <translation>базы, нужной для преобразования</translation>
    </message>
    <message>
        <source>bases the conversion needs</source>
        <translation>баз, нужных для преобразования</translation>
    </message>
    <message>
        <source>breathing</source>
        <translation>придых.</translation>
    </message>
    <message>
        <source>Placing Breathings</source>
        <translation>Расстановка придыханий</translation>
    </message>
    <message>
        <source>Ъ</source>
        <translation>Ъ</translation>
    </message>
    <message>
        <source>Placing Ъ at the end of words</source>
        <translation>Расстановка Ъ на концах слов</translation>
    </message>
    <message>
        <source>Titles</source>
        <translation>Титла</translation>
    </message>
    <message>
        <source>Processing Titles...</source>
        <translation>Расстановка титл...</translation>
    </message>
    <message>
        <source>C---&gt;S</source>
        <translation>C---&gt;S</translation>
    </message>
    <message>
        <source>N---&gt;i</source>
        <translation>И---&gt;i</translation>
    </message>
    <message>
        <source>Replacing i-symbol</source>
        <translation>Замена на i десятеричное</translation>
    </message>
    <message>
        <source>Special symbols</source>
        <translation>Особые знаки</translation>
    </message>
    <message>
        <source>Processing special symbols</source>
        <translation>Обработка особых знаков</translation>
    </message>
    <message>
        <source>Accents</source>
        <translation>Ударения</translation>
    </message>
    <message>
        <source>Placing accents automatic</source>
        <translation>Ударения автоматически</translation>
    </message>
    <message>
        <source>iat</source>
        <translation>ять</translation>
    </message>
    <message>
        <source>Placing iat automatic</source>
        <translation>Ять автоматически</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Контекст</translation>
    </message>
    <message>
        <source>Choosing forms by context</source>
        <translation>Выбор форм по контексту</translation>
    </message>
    <message>
        <source>Accents2</source>
        <translation>Ударения2</translation>
    </message>
    <message>
        <source>Placing accents manual</source>
        <translation>Ударения вручную</translation>
    </message>
    <message>
        <source>iat2</source>
        <translation>ять2</translation>
    </message>
    <message>
        <source>Placing iat manual</source>
        <translation>Ять вручную</translation>
    </message>
    <message>
        <source>working</source>
        <translation>работа</translation>
    </message>
    <message>
        <source>sorting bases</source>
        <translation>сортировка баз</translation>
    </message>
    <message>
        <source>Linking bases</source>
        <translation>Связывание баз</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Waiting Instruction</source>
        <translation>Ожидание указаний</translation>
    </message>
    <message>
        <source>Select location of bases to link</source>
        <translation>Выберите папку баз для связывания</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Нет доступа к файлу</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Диск переполнен</translation>
    </message>
    <message>
        <source>I/O error </source>
        <translation>Ошибка ввода-вывода </translation>
    </message>
    <message>
        <source>Cannot open file </source>
        <translation>Не удаётся открыть файл </translation>
    </message>
    <message>
        <source>Cannot create file </source>
        <translation>Не удаётся создать файл </translation>
    </message>
    <message>
        <source><byte value="xd"/>File: </source>
        <translation><byte value="xd"/>Файл: </translation>
    </message>
    <message>
        <source>, line %1</source>
        <translation>, строка %1</translation>
    </message>
    <message>
        <source>Waiting instructions</source>
        <translation>Ожидание указаний</translation>
    </message>
    <message>
        <source>LEARNT BY MAJORITY:</source>
        <translation>ВЫУЧЕНО ПО БОЛЬШИНСТВУ:</translation>
    </message>
    <message>
        <source>TARVELN BASE GRABBER</source>
        <translation>TARVELN — СБОРЩИК БАЗ</translation>
    </message>
    <message>
        <source>Grabbed text:</source>
        <translation>Собранный текст:</translation>
    </message>
    <message>
        <source>Grab from..</source>
        <translation>Собрать из..</translation>
    </message>
    <message>
        <source>Grabbed records:</source>
        <translation>Собранные записи:</translation>
    </message>
    <message>
        <source>To accent base</source>
        <translation>В базу ударений</translation>
    </message>
    <message>
        <source>To iat base</source>
        <translation>В базу ятей</translation>
    </message>
    <message>
        <source>Add to base</source>
        <translation>Добавить в базу</translation>
    </message>
    <message>
        <source>Grab progress</source>
        <translation>Ход сбора</translation>
    </message>
    <message>
        <source>&apos;none&apos; type of accents grabbing</source>
        <translation>Собирать и слова без ударения</translation>
    </message>
    <message>
        <source>Learn by majority</source>
        <translation>Учить по большинству</translation>
    </message>
    <message>
        <source>Learning by majority</source>
        <translation>Обучение по большинству</translation>
    </message>
    <message>
        <source> %1 lines to add<byte value="xd"/></source>
        <translation> строк к добавлению: %1<byte value="xd"/></translation>
    </message>
    <message>
        <source>Placing Ъ</source>
        <translation>Расстановка Ъ</translation>
    </message>
    <message>
        <source>Parallel placing: FITA , IGICSA , OMEGA , ZELO , TITLA</source>
        <translation>Параллельная расстановка: ФИТА , ИЖИЦА , ОМЕГА , ЗЕЛО , ТИТЛА</translation>
    </message>
    <message>
        <source>N&lt;--&gt;I Replacing</source>
        <translation>Замена И&lt;--&gt;I</translation>
    </message>
    <message>
        <source>Other special simbols writing</source>
        <translation>Прочие особые знаки</translation>
    </message>
    <message>
        <source>Placing accents auto</source>
        <translation>Ударения автоматически</translation>
    </message>
    <message>
        <source>Placing iat auto</source>
        <translation>Ять автоматически</translation>
    </message>
    <message>
        <source>CONVERTER FEATURES:</source>
        <translation>ВОЗМОЖНОСТИ ПРЕОБРАЗОВАТЕЛЯ:</translation>
    </message>
    <message>
        <source>NOTE: Ъ is not presented in bases</source>
        <translation>ЗАМЕЧАНИЕ: Ъ в базах не представлен</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Версия </translation>
    </message>
    <message>
        <source>Do you want to exit without saving?</source>
        <translation>Выйти без сохранения?</translation>
    </message>
    <message>
        <source>The text is not saved. Do you want to load another without saving it?</source>
        <translation>Текст не сохранён. Открыть другой, не сохранив этот?</translation>
    </message>
    <message>
        <source>The text is not saved. Do you want to clear it without saving?</source>
        <translation>Текст не сохранён. Очистить его без сохранения?</translation>
    </message>
    <message>
        <source>A conversion is running. Do you want to stop it and exit?</source>
        <translation>Идёт преобразование. Остановить его и выйти?</translation>
    </message>
    <message>
        <source>TARVELN Rubrikon V3.98prerelease</source>
        <translation>TARVELN Рубрикон V3.98prerelease</translation>
    </message>
    <message>
        <source>Database dir</source>
        <translation>Папка баз</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Пуск</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Link bases</source>
        <translation>Связать</translation>
    </message>
    <message>
        <source>Sort bases</source>
        <translation>Сортировка</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>reroll</source>
        <translation>сброс</translation>
    </message>
    <message>
        <source>Show font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Korni</source>
        <translation>Корни</translation>
    </message>
    <message>
        <source>GRABBER</source>
        <translation>СБОРЩИК</translation>
    </message>
    <message>
        <source>Unicode preview</source>
        <translation>Юникод</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Текущий</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Всего</translation>
    </message>
    <message>
        <source>Waiting Instructions</source>
        <translation>Ожидание указаний</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Read as Unicode Church Slavonic: </source>
        <translation>Прочитано как церковнославянский Юникод: </translation>
    </message>
    <message>
        <source>UPDATING BASES COPMLETE:</source>
        <translation>ОБНОВЛЕНИЕ БАЗ ЗАВЕРШЕНО:</translation>
    </message>
    <message>
        <source>LINK STATISTICS: </source>
        <translation>СВЯЗЫВАНИЕ: </translation>
    </message>
    <message>
        <source>Nothing linked</source>
        <translation>Ничего не добавлено</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Set accent position</source>
        <translation>Укажите ударение</translation>
    </message>
    <message>
        <source>Accent type:</source>
        <translation>Вид ударения:</translation>
    </message>
    <message>
        <source>Acute</source>
        <translation>Острое</translation>
    </message>
    <message>
        <source>Grave</source>
        <translation>Тяжёлое</translation>
    </message>
    <message>
        <source>Circumflex</source>
        <translation>Облечённое</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Add to database </source>
        <translation>Добавить в базу </translation>
    </message>
    <message>
        <source>Next&gt;&gt;</source>
        <translation>Далее&gt;&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Stop the run and put the text back as it was before it</source>
        <translation>Остановить работу и вернуть текст, каким он был до неё</translation>
    </message>
    <message>
        <source>Cancelled: the text is as it was before the run</source>
        <translation>Отменено: текст такой же, как до начала работы</translation>
    </message>
    <message>
        <source>Miss this step</source>
        <translation>Пропустить шаг</translation>
    </message>
    <message>
        <source>Place with new base</source>
        <translation>По новой базе</translation>
    </message>
    <message>
        <source>Place accents and iat</source>
        <translation>Ударения и ять</translation>
    </message>
    <message>
        <source>Settings panel</source>
        <translation>Панель настроек</translation>
    </message>
    <message>
        <source>Omikron/Omega placing</source>
        <translation>Омикрон/омега</translation>
    </message>
    <message>
        <source>Omikron</source>
        <translation>Омикрон</translation>
    </message>
    <message>
        <source>Omega</source>
        <translation>Омега</translation>
    </message>
    <message>
        <source>iat checking</source>
        <translation>Проверка ятя</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Проверять</translation>
    </message>
    <message>
        <source>Don&apos;t check</source>
        <translation>Не проверять</translation>
    </message>
    <message>
        <source>Internal cache</source>
        <translation>Внутренний кэш</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Forms by context</source>
        <translation>Формы по контексту</translation>
    </message>
    <message>
        <source>Guess unknown words</source>
        <translation>Угадывать незнакомые слова</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Работа</translation>
    </message>
    <message>
        <source>Context: %1 words changed</source>
        <translation>Контекст: изменено слов: %1</translation>
    </message>
    <message>
        <source>Set iat position</source>
        <translation>Укажите ять</translation>
    </message>
    <message>
        <source>Export Unicode…</source>
        <translation>Экспорт в Юникод…</translation>
    </message>
    <message>
        <source>Drop cap on paragraph</source>
        <translation>Буквица в абзаце</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>Export Unicode: the file name must end in .txt, .html, .odt or .tex</source>
        <translation>Экспорт в Юникод: имя файла должно оканчиваться на .txt, .html, .odt или .tex</translation>
    </message>
    <message>
        <source>Stress marks in the text</source>
        <translation>Знаки ударения в тексте</translation>
    </message>
    <message>
        <source>Typed text: </source>
        <translation>Набранный текст: </translation>
    </message>
    <message>
        <source>Ask each word once</source>
        <translation>Спрашивать слово один раз</translation>
    </message>
    <message>
        <source>CS view</source>
        <translation>ЦСл вид</translation>
    </message>
    <message>
        <source>Church Slavonic view: the text as Unicode Church Slavonic over the editor; click the text to edit it</source>
        <translation>Церковнославянский вид: текст в Юникоде церковнославянским письмом поверх редактора; щёлкните по тексту, чтобы его править</translation>
    </message>
    <message>
        <source>The Irmologion fonts are not installed: &quot;CS view&quot; shows the converted text as Church Slavonic; the document keeps its Irmologion faces</source>
        <translation>Шрифты Irmologion не установлены: «ЦСл вид» показывает преобразованный текст церковнославянским письмом; документ сохраняет начертания Irmologion</translation>
    </message>
    <message>
        <source>&lt;&lt; Check</source>
        <translation>&lt;&lt; Проверить</translation>
    </message>
    <message>
        <source>Check &gt;&gt;</source>
        <translation>Проверить &gt;&gt;</translation>
    </message>
    <message>
        <source>The previous word to check (Shift+F8)</source>
        <translation>Предыдущее слово для проверки (Shift+F8)</translation>
    </message>
    <message>
        <source>The next word to check (F8); Ctrl+F8: the word is right, its mark goes</source>
        <translation>Следующее слово для проверки (F8); Ctrl+F8: слово верно, отметка снимается</translation>
    </message>
    <message>
        <source>Usage of titla</source>
        <translation>Употребление титл</translation>
    </message>
    <message>
        <source>Service books</source>
        <translation>Служебные книги</translation>
    </message>
    <message>
        <source>Bible</source>
        <translation>Библия</translation>
    </message>
    <message>
        <source>Rich text (*.rtf)</source>
        <translation>Документ RTF (*.rtf)</translation>
    </message>
    <message>
        <source>Word and OpenDocument (*.docx *.odt)</source>
        <translation>Word и OpenDocument (*.docx *.odt)</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Текст (*.txt)</translation>
    </message>
    <message>
        <source>Unicode Church Slavonic (*.txt *.utf8.txt)</source>
        <translation>Церковнославянский в Юникоде (*.txt *.utf8.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Word document (*.docx)</source>
        <translation>Документ Word (*.docx)</translation>
    </message>
    <message>
        <source>Unicode Church Slavonic: OpenDocument text (*.odt)</source>
        <translation>Церковнославянский в Юникоде: текст OpenDocument (*.odt)</translation>
    </message>
    <message>
        <source>Unicode Church Slavonic: XeLaTeX (*.tex)</source>
        <translation>Церковнославянский в Юникоде: XeLaTeX (*.tex)</translation>
    </message>
    <message>
        <source>Unicode Church Slavonic: web page (*.html *.htm)</source>
        <translation>Церковнославянский в Юникоде: веб-страница (*.html *.htm)</translation>
    </message>
    <message>
        <source>TARVELN Rubrikon  V3.98prerelease</source>
        <translation>TARVELN Рубрикон  V3.98prerelease</translation>
    </message>
    <message numerus="yes">
        <source>%n word(s) to check (F8)</source>
        <translation>
            <numerusform>%n слово для проверки (F8)</numerusform>
            <numerusform>%n слова для проверки (F8)</numerusform>
            <numerusform>%n слов для проверки (F8)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n record(s) deleted, </source>
        <translation>
            <numerusform> удалена %n запись, </numerusform>
            <numerusform> удалены %n записи, </numerusform>
            <numerusform> удалено %n записей, </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>their counts added to %n record(s)<byte value="xd"/></source>
        <translation>
            <numerusform>их счёт прибавлен к %n записи<byte value="xd"/></numerusform>
            <numerusform>их счёт прибавлен к %n записям<byte value="xd"/></numerusform>
            <numerusform>их счёт прибавлен к %n записям<byte value="xd"/></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n record(s) deleted<byte value="xd"/></source>
        <translation>
            <numerusform> удалена %n запись<byte value="xd"/></numerusform>
            <numerusform> удалены %n записи<byte value="xd"/></numerusform>
            <numerusform> удалено %n записей<byte value="xd"/></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>  linked %n record(s)<byte value="xd"/></source>
        <translation>
            <numerusform>  добавлена %n запись<byte value="xd"/></numerusform>
            <numerusform>  добавлены %n записи<byte value="xd"/></numerusform>
            <numerusform>  добавлено %n записей<byte value="xd"/></numerusform>
        </translation>
    </message>
    <message>
        <source>word %1 of %2 (%3)</source>
        <translation>слово %1 из %2 (%3)</translation>
    </message>
    <message numerus="yes">
        <source>%n place(s)</source>
        <translation>
            <numerusform>%n место</numerusform>
            <numerusform>%n места</numerusform>
            <numerusform>%n мест</numerusform>
        </translation>
    </message>
    <message>
        <source>Done: %1, %2, %3, %4 iat placed; %5, %6</source>
        <translation>Готово: %1, %2, %3, ятей: %4; %5, %6</translation>
    </message>
    <message numerus="yes">
        <source>%n letter(s)</source>
        <translation>
            <numerusform>%n буква</numerusform>
            <numerusform>%n буквы</numerusform>
            <numerusform>%n букв</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n title(s)</source>
        <translation>
            <numerusform>%n титло</numerusform>
            <numerusform>%n титла</numerusform>
            <numerusform>%n титлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n accent(s)</source>
        <translation>
            <numerusform>%n ударение</numerusform>
            <numerusform>%n ударения</numerusform>
            <numerusform>%n ударений</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n word(s) asked</source>
        <translation>
            <numerusform>спрошено %n слово</numerusform>
            <numerusform>спрошено %n слова</numerusform>
            <numerusform>спрошено %n слов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n answer(s) added</source>
        <translation>
            <numerusform>добавлен %n ответ</numerusform>
            <numerusform>добавлено %n ответа</numerusform>
            <numerusform>добавлено %n ответов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n wrong base line(s) passed over (rubrikon-cli check lists them)</source>
        <translation>
            <numerusform>; пропущена %n ошибочная строка баз (их перечисляет rubrikon-cli check)</numerusform>
            <numerusform>; пропущены %n ошибочные строки баз (их перечисляет rubrikon-cli check)</numerusform>
            <numerusform>; пропущено %n ошибочных строк баз (их перечисляет rubrikon-cli check)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s)</source>
        <translation>
            <numerusform>%n строка</numerusform>
            <numerusform>%n строки</numerusform>
            <numerusform>%n строк</numerusform>
        </translation>
    </message>
    <message>
        <source>Word</source>
        <translation>Слово</translation>
    </message>
    <message>
        <source>Prefix</source>
        <translation>Приставка</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Корень</translation>
    </message>
    <message>
        <source>Suffixes</source>
        <translation>Суффиксы</translation>
    </message>
    <message>
        <source>Rest</source>
        <translation>Остаток</translation>
    </message>
</context>
<context>
    <name>rubrikon::app::Ui::Ui</name>
    <message>
        <source>Grabbing bases</source>
        <translation>Сбор баз</translation>
    </message>
    <message>
        <source>Adding data to the Accent base</source>
        <translation>Добавление в базу ударений</translation>
    </message>
    <message>
        <source>Adding data to the Iat base</source>
        <translation>Добавление в базу ятей</translation>
    </message>
</context>
</TS>
