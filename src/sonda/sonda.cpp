/*
 * Drives the running program from the inside with synthetic mouse events and direct widget calls,
 * and logs what appears on screen. A 100 ms timer leads the work: each tick looks for newly
 * visible top-level windows, logs them, schedules delayed answers for message boxes and dialogs,
 * and then runs the script actions that are due. The script starts counting when the main window
 * is found and waits while a modal widget is active; the answers keep coming, because modal loops
 * still deliver timers. Windows may die between a tick and its delayed answer, so they are held
 * through QPointer and checked again before use.
 */
#include "sonda/sonda.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWheelEvent>

#include "cadastros/formulariogenerico.h"
#include "janela/janelaprincipal.h"
#include "mapa/geometriamapa.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

// Delivers the event straight to the widget, so it has been handled when the call returns and the
// real cursor plays no part. The first button argument is the one that changed, the second the set
// still held afterwards: a move passes no changed button, and a release passes no held ones.
void mouse(QWidget* w, QEvent::Type tipo, const QPointF& p, Qt::MouseButton botao, Qt::MouseButtons botoes)
{
    QMouseEvent ev(tipo, p, w->mapToGlobal(p), botao, botoes, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

// Aperta em de, passa por alguns pontos até para e solta lá.
void arrastar(QWidget* w, const QPointF& de, const QPointF& para, Qt::MouseButton botao)
{
    mouse(w, QEvent::MouseButtonPress, de, botao, botao);
    constexpr int passos = 6;
    // For a drag from x = 0 to x = 60 the moves land on 10, 20, 30, 40, 50 and 60, so the last
    // move is already at the target when the button is released. The cast to double keeps the
    // fraction from being 0 until the last step.
    for (int i = 1; i <= passos; ++i)
        mouse(w, QEvent::MouseMove, de + (para - de) * (double(i) / passos), Qt::NoButton, botao);
    mouse(w, QEvent::MouseButtonRelease, para, botao, Qt::NoButton);
}

// Numa caixa de mensagem, a resposta mais conservadora: o único botão, ou
// o que recusa.
QAbstractButton* botaoDaResposta(QMessageBox* caixa)
{
    const auto botoes = caixa->buttons();
    if (botoes.size() == 1)
        return botoes.first();
    for (QAbstractButton* b : botoes) {
        const auto papel = caixa->buttonRole(b);
        if (papel == QMessageBox::RejectRole || papel == QMessageBox::NoRole)
            return b;
    }
    // With several buttons and none in a refusing role, the first one is taken. Null comes back
    // only for a box without buttons, which verCaixa then rejects directly.
    return botoes.isEmpty() ? nullptr : botoes.first();
}

// Texto de botão ou de aba sem o "&" do atalho.
QString semAtalho(QString t)
{
    return t.remove(QLatin1Char('&'));
}

// O formulário genérico, pelo nome da classe: a sonda não depende dos cadastros.
bool ehFormulario(const QWidget* w)
{
    return w->inherits("zarn::FormularioGenerico");
}

// Uma ficha (ou outra janela avulsa não modal) não é respondida: é do roteiro.
bool ehJanelaAvulsa(const QWidget* w)
{
    return w->inherits("zarn::FichaDispositivo") || w->inherits("zarn::JanelaConsumo")
        || w->inherits("zarn::JanelaSala");
}

// Searches all descendants but does not test the root itself, so a caller whose root may be the
// wanted widget must cast it first, as "subaba" does. Children of a hidden page count as not
// visible and are skipped. A null root gives null, so callers can pass in a missing page.
template <typename T>
T* primeiroVisivel(QWidget* raiz)
{
    if (!raiz)
        return nullptr;
    for (T* w : raiz->findChildren<T*>())
        if (w->isVisible())
            return w;
    return nullptr;
}

constexpr int RESPOSTA_MS = 300;
// Depois de confirmar, quanto o formulário pode ficar aberto (salvando ou com
// erro na linha) antes de a sonda cancelar: o cliente desiste aos 20 s, e
// numa máquina carregada o relógio dele pode atrasar uns segundos.
constexpr int ESPERA_FORMULARIO_MS = 1000;
// Thirty rounds of 1000 ms leave a form about 30 s after the confirmation, past the client's own
// limit, so a slow request can still end by itself before the cancel.
constexpr int VEZES_FORMULARIO = 30;
// O que a sonda digita num formulário antes de salvar, para conferir que uma
// recusa não apaga o que foi digitado; os campos de texto livre, nesta ordem.
const QString MARCA_DIGITADA = QStringLiteral(" (sonda)");
// The order is a priority: the first key whose editor exists and can be edited gets the text, and
// the others are left alone.
const char* const CAMPOS_DIGITAVEIS[] = {"nome", "nome_cidade", "descricao"};

// O texto de um editor de texto (linha ou caixa); falso quando não é um.
bool lerEditorDeTexto(QWidget* editor, QString& texto)
{
    if (auto* linha = qobject_cast<QLineEdit*>(editor)) {
        texto = linha->text();
        return true;
    }
    if (auto* caixa = qobject_cast<QPlainTextEdit*>(editor)) {
        texto = caixa->toPlainText();
        return true;
    }
    return false;
}

void escreverEditorDeTexto(QWidget* editor, const QString& texto)
{
    if (auto* linha = qobject_cast<QLineEdit*>(editor))
        linha->setText(texto);
    else if (auto* caixa = qobject_cast<QPlainTextEdit*>(editor))
        caixa->setPlainText(texto);
}

// O primeiro campo de texto livre editável do formulário; nulo quando não há.
QWidget* campoDigitavel(QDialog* dialogo, QString& chave)
{
    // Only the generic form can be asked for an editor by key; another dialog gives null. The key
    // is written only when a field is found, so the caller's string stays untouched otherwise.
    auto* form = qobject_cast<FormularioGenerico*>(dialogo);
    if (!form)
        return nullptr;
    for (const char* c : CAMPOS_DIGITAVEIS) {
        QWidget* editor = form->editorDe(QLatin1String(c));
        QString texto;
        if (editor && editor->isEnabled() && lerEditorDeTexto(editor, texto)) {
            auto* linha = qobject_cast<QLineEdit*>(editor);
            auto* caixa = qobject_cast<QPlainTextEdit*>(editor);
            // A read-only editor can still be enabled, so the isEnabled test above does not rule
            // it out.
            if ((linha && linha->isReadOnly()) || (caixa && caixa->isReadOnly()))
                continue;
            chave = QLatin1String(c);
            return editor;
        }
    }
    return nullptr;
}

}

void Sonda::instalarSePedida(ClienteApi* api)
{
    const QString diario = qEnvironmentVariable("TAVRIN_SONDA_DIARIO");
    if (diario.isEmpty())
        return;
    // Filha do cliente: vai embora com ele, no fim do main.
    new Sonda(api, diario, qEnvironmentVariable("TAVRIN_SONDA_ROTEIRO"));
}

Sonda::Sonda(ClienteApi* api, const QString& diario, const QString& roteiro)
    : QObject(api), m_diario(diario), m_entrar(qEnvironmentVariable("TAVRIN_SONDA_ENTRAR"))
{
    // The clock must run before the first log entry, because anotar stamps each line with its
    // elapsed time.
    m_relogio.start();
    // Append mode keeps the lines of earlier runs. If the file does not open, anotar does nothing,
    // but the scan and the script still run.
    if (!m_diario.open(QIODevice::WriteOnly | QIODevice::Append))
        qWarning("sonda: não abriu o diário %s", qPrintable(diario));
    anotar(QStringLiteral("sonda"), QStringLiteral("ativa"));

    QFile arquivo(roteiro);
    if (!roteiro.isEmpty() && arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!arquivo.atEnd()) {
            QString linha = QString::fromUtf8(arquivo.readLine());
            // Without a "#", indexOf gives -1 and left(-1) keeps the whole line. "1500 zoom 2 #
            // perto" is cut to "1500 zoom 2", which becomes ms 1500 with the parts "zoom" and "2".
            // The cut also applies to a "#" inside an argument.
            linha = linha.left(linha.indexOf(QLatin1Char('#'))).trimmed();
            QStringList partes = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = false;
            const qint64 ms = partes.isEmpty() ? 0 : partes.first().toLongLong(&ok);
            // Blank lines, pure comments, a time that is not a whole number and a time without an
            // action are skipped silently. What remains has at least one part after the time is
            // removed, which executar relies on when it takes the first part as the name.
            if (!ok || partes.size() < 2)
                continue;
            partes.removeFirst();
            m_roteiro.append(Acao{ms, partes});
        }
        // varrer walks the list with a single index and stops at the first action not yet due, so
        // the list must be in time order. The stable sort keeps actions with the same time in the
        // order of the file.
        std::stable_sort(m_roteiro.begin(), m_roteiro.end(),
                         [](const Acao& a, const Acao& b) { return a.ms < b.ms; });
        anotar(QStringLiteral("roteiro"), QStringLiteral("%1 ações").arg(m_roteiro.size()));
    }

    connect(api, &ClienteApi::falhou, this, [this](const QString& m) { anotar(QStringLiteral("falhou"), m); });
    connect(api, &ClienteApi::sessaoExpirou, this,
            [this] { anotar(QStringLiteral("sessao-expirou"), QString()); });
    // O relógio também corre dentro das caixas modais: é delas que a sonda cuida.
    m_varredura.setInterval(100);
    connect(&m_varredura, &QTimer::timeout, this, &Sonda::varrer);
    m_varredura.start();
}

void Sonda::anotar(const QString& tipo, const QString& texto)
{
    if (!m_diario.isOpen())
        return;
    QString limpo = texto;
    // A raw line break would split one event over two lines of the log.
    limpo.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Type and text go in through one arg call, which replaces both at once, so a "%2" or "%3"
    // inside a logged text is not taken for a placeholder.
    const QByteArray linha =
        QStringLiteral("%1\t%2\t%3\n").arg(m_relogio.elapsed()).arg(tipo, limpo).toUtf8();
    m_diario.write(linha);
    m_diario.flush(); // quem lê pode estar lendo agora, ou o processo pode cair logo
}

void Sonda::varrer()
{
    m_janelasVistas.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    const auto janelas = QApplication::topLevelWidgets();
    for (QWidget* w : janelas) {
        // Windows are remembered by object: each is logged and answered once, and hiding and
        // showing the same one again does not repeat it. It is recorded before it is handled, so
        // later ticks skip it while its answer is pending.
        if (!w->isVisible() || m_janelasVistas.contains(w))
            continue;
        m_janelasVistas.append(w);
        // QMessageBox is itself a QDialog, so it has to be tested first or it would be treated as
        // an ordinary dialog.
        if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
            verCaixa(caixa);
            continue;
        }
        if (auto* dialogo = qobject_cast<QDialog*>(w); dialogo && !ehJanelaAvulsa(w)) {
            verDialogo(dialogo);
            continue;
        }
        anotar(QStringLiteral("janela"),
               QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle()));
        // Only the first main window is followed while it lives. If it is destroyed the pointer
        // becomes null, and a later one can take its place.
        if (auto* j = qobject_cast<JanelaPrincipal*>(w); j && !m_janela)
            prenderJanela(j);
    }

    // Com um diálogo modal aberto (um formulário salvando), o roteiro espera.
    if (!m_janela || m_encerrada || QApplication::activeModalWidget())
        return;
    const qint64 agora = m_relogio.elapsed() - m_inicio;
    // Actions that fell due during a modal dialog run together once it closes: with times 2000 and
    // 2500 and a dialog gone at 4000, both run in the same tick. The window and the end flag are
    // tested again on each turn, because an action may change them and executar uses the window
    // without checking.
    while (m_proxima < m_roteiro.size() && m_roteiro.at(m_proxima).ms <= agora && !m_encerrada && m_janela) {
        // The index moves on before the action runs, so no action runs twice.
        const Acao acao = m_roteiro.at(m_proxima++);
        executar(acao);
    }
}

void Sonda::verCaixa(QMessageBox* caixa)
{
    const QString titulo = caixa->windowTitle();
    anotar(QStringLiteral("caixa"), titulo + QStringLiteral(" | ") + caixa->text());
    // A caixa da sessão é o fim: o roteiro para aí.
    if (titulo == QLatin1String("Sessão"))
        m_encerrada = true;
    // The box may be closed or destroyed during the delay, so the answer goes through a guarded
    // pointer and is dropped when the box is gone or hidden.
    QPointer<QMessageBox> alvo(caixa);
    QTimer::singleShot(300, this, [this, alvo] {
        if (!alvo || !alvo->isVisible())
            return;
        if (QAbstractButton* b = botaoDaResposta(alvo)) {
            // Logged before the click, so the answer comes ahead of whatever the click itself
            // causes to be logged.
            anotar(QStringLiteral("resposta"), b->text());
            b->click();
        } else {
            anotar(QStringLiteral("resposta"), QStringLiteral("(fechada)"));
            alvo->reject();
        }
    });
}

void Sonda::verDialogo(QDialog* dialogo)
{
    // Gathers the labels visible at this moment, so the log line carries the text the dialog was
    // showing when it was found.
    QStringList textos;
    for (QLabel* l : dialogo->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            textos << l->text();
    anotar(ehFormulario(dialogo) ? QStringLiteral("formulario") : QStringLiteral("janela"),
           QStringLiteral("%1 %2 | %3")
               .arg(QString::fromLatin1(dialogo->metaObject()->className()), dialogo->windowTitle(),
                    textos.join(QStringLiteral(" | "))));
    QPointer<QDialog> alvo(dialogo);
    if (dialogo->inherits("zarn::DialogoLogin")) {
        // Without credentials the login dialog is only logged and stays open for someone to fill
        // in.
        if (m_entrar.isEmpty())
            return;
        const QString usuario = m_entrar.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so a password may contain colons: "x:y:z" gives
        // user "x" and password "y:z".
        const QString senha = m_entrar.section(QLatin1Char(':'), 1);
        QTimer::singleShot(RESPOSTA_MS, this, [this, alvo, usuario, senha] {
            if (!alvo || !alvo->isVisible())
                return;
            QAbstractButton* entrar = nullptr;
            for (QAbstractButton* b : alvo->findChildren<QAbstractButton*>())
                if (semAtalho(b->text()) == QLatin1String("Entrar"))
                    entrar = b;
            for (QLineEdit* campo : alvo->findChildren<QLineEdit*>()) {
                // The user field is known by its object name and the password field by its echo
                // mode; other line edits keep their content.
                if (campo->objectName() == QLatin1String("campoUsuario"))
                    campo->setText(usuario);
                else if (campo->echoMode() == QLineEdit::Password)
                    campo->setText(senha);
            }
            anotar(QStringLiteral("resposta"), QStringLiteral("Entrar"));
            if (entrar)
                entrar->click();
        });
        return;
    }
    if (ehFormulario(dialogo)) {
        QTimer::singleShot(RESPOSTA_MS, this, [this, alvo] { responderFormulario(alvo, 0); });
        return;
    }
    // Outro diálogo modal pararia o roteiro: recusa.
    QTimer::singleShot(RESPOSTA_MS, this, [this, alvo] {
        // A dialog that is not modal does not hold the script back, so it is left open.
        if (!alvo || !alvo->isVisible() || !alvo->isModal())
            return;
        anotar(QStringLiteral("resposta"), QStringLiteral("(recusado)"));
        alvo->reject();
    });
}

// Works in rounds, each scheduling the next through a timer. Round 0 types the mark and confirms;
// later rounds only watch, log new errors and decide whether to cancel. The round number is the
// only state passed along; the rest is kept as properties on the dialog and goes away with it.
void Sonda::responderFormulario(QDialog* formulario, int vez)
{
    QPointer<QDialog> alvo(formulario);
    if (!alvo || !alvo->isVisible()) {
        // From round 1 on, a vanished form is logged as closed. The cancel below schedules no
        // further round, so this entry is not written for forms cancelled here.
        if (vez > 0)
            anotar(QStringLiteral("formulario-fechou"), QString());
        return;
    }
    auto* erro = alvo->findChild<QLabel*>(QStringLiteral("erroDoFormulario"));
    const QString textoErro = erro && erro->isVisible() ? erro->text() : QString();
    auto* form = qobject_cast<FormularioGenerico*>(alvo.data());
    const QString chave = alvo->property("sondaCampo").toString();
    // The last logged error is kept on the dialog, so a message that stays up for several rounds
    // is logged once, and again only when its text changes.
    if (vez > 0 && !textoErro.isEmpty() && alvo->property("sondaUltimoErro").toString() != textoErro) {
        alvo->setProperty("sondaUltimoErro", textoErro);
        anotar(QStringLiteral("formulario-erro"), textoErro);
        // O que o campo digitado guarda depois da recusa, ainda aberto.
        QString agora;
        if (form && !chave.isEmpty() && lerEditorDeTexto(form->editorDe(chave), agora))
            anotar(QStringLiteral("formulario-guardou"), agora);
    }
    auto* confirmar = alvo->findChild<QAbstractButton*>(QStringLiteral("confirmarDoFormulario"));
    if (vez == 0) {
        // If the confirm button is missing or disabled in round 0, nothing is typed or clicked.
        // Later rounds do not try again; they wait for the form to close or to be cancelled.
        if (confirmar && confirmar->isEnabled()) {
            QString nova;
            if (QWidget* campo = campoDigitavel(alvo, nova)) {
                QString texto;
                lerEditorDeTexto(campo, texto);
                // The mark goes after the existing text, so "Sala" becomes "Sala (sonda)". The key
                // saved next lets later rounds read the same field back after a refusal.
                escreverEditorDeTexto(campo, texto + MARCA_DIGITADA);
                alvo->setProperty("sondaCampo", nova);
                anotar(QStringLiteral("formulario-digitou"), texto + MARCA_DIGITADA);
            }
            anotar(QStringLiteral("resposta"), confirmar->text());
            confirmar->click();
        }
    } else if (vez >= VEZES_FORMULARIO || (!textoErro.isEmpty() && confirmar && confirmar->isEnabled())) {
        // Recusado (na checagem ou pelo servidor) ou parado demais: cancela.
        anotar(QStringLiteral("resposta"), QStringLiteral("Cancelar"));
        // An error cancels at once only if the confirm button is enabled; with the button disabled
        // or missing, the rounds go on up to the limit.
        alvo->reject();
        return;
    }
    // The form may be gone by the next round; the guarded pointer then passes null, which the
    // check at the top handles.
    QTimer::singleShot(ESPERA_FORMULARIO_MS, this, [this, alvo, vez] { responderFormulario(alvo, vez + 1); });
}

// Null when there is no main window, no tab widget or no current page; the actions that use it
// report a missing target instead of failing.
QWidget* Sonda::paginaDaFrente() const
{
    return m_janela && m_janela->abas() ? m_janela->abas()->currentWidget() : nullptr;
}

void Sonda::prenderJanela(JanelaPrincipal* janela)
{
    m_janela = janela;
    // Script times count from here, not from the start of the log: an action at 1000 with the
    // window found at 2500 is due at 3500 on the log's clock.
    m_inicio = m_relogio.elapsed();
    connect(janela->statusBar(), &QStatusBar::messageChanged, this, [this](const QString& texto) {
        // The status bar also signals when a message is cleared, with an empty text that is not
        // worth an entry.
        if (!texto.isEmpty())
            anotar(QStringLiteral("status"), texto);
    });
}

// Returns the centres in widget pixels and appends the matching keys in the same order, so one
// index serves both lists. Nodes are filtered by network and kind, not by position: a centre may
// lie outside the widget, and the caller must check.
QList<QPointF> Sonda::centrosNaVista(TelaMapa* tela, bool soDispositivos, QStringList* chaves) const
{
    QList<QPointF> centros;
    const int rede = tela->redeAtual();
    const bool raiz = rede == -2;
    const Mapa& mapa = raiz ? tela->raiz() : tela->mapa();
    for (const No& no : mapa.nos) {
        // On the root map no node is filtered by network. On the others, network nodes are left
        // out and the rest must belong to the current network, with zero and negative values both
        // compared as 0.
        if (!raiz && (no.ehRede || no.rede != (rede > 0 ? rede : 0)))
            continue;
        if (soDispositivos && (no.ehObjeto || no.ehRede))
            continue;
        // Scale first, then offset: a centre at (100, 50) with scale 2 and offset (10, -20) lands
        // on (210, 80).
        centros.append(centroNo(no) * tela->escala() + tela->deslocamento());
        chaves->append(no.chave);
    }
    return centros;
}

void Sonda::executar(const Acao& acao)
{
    const QStringList& p = acao.partes;
    const QString& nome = p.first();
    // Part 0 is the action name, so arguments start at 1. A missing or unreadable one gives the
    // default.
    auto numero = [&p](int i, double padrao) {
        bool ok = false;
        const double v = i < p.size() ? p.at(i).toDouble(&ok) : padrao;
        return ok ? v : padrao;
    };
    QString detalhe;
    // May be null. The branches above the "(sem mapa)" test must not touch it, and those below it
    // use it freely, so the position of a new action in the chain matters.
    TelaMapa* tela = m_janela->telaMapa();

    if (nome == QLatin1String("aba-mapa")) {
        if (m_janela->paginaMapa())
            m_janela->abas()->setCurrentWidget(m_janela->paginaMapa());
    } else if (nome == QLatin1String("rede")) {
        QComboBox* seletor = m_janela->comboRedes();
        // The remainder wraps the index: with 3 entries, 4 selects entry 1. The count is tested
        // first because a remainder by zero is undefined; the other indexed actions follow the
        // same pattern.
        if (seletor && seletor->count() > 0)
            seletor->setCurrentIndex(int(numero(1, 0)) % seletor->count());
    } else if (nome == QLatin1String("atualizar")) {
        for (QAction* a : m_janela->barraGlobal()->actions())
            if (a->text() == QLatin1String("Atualizar agora"))
                a->trigger();
    } else if (nome == QLatin1String("fechar")) {
        m_janela->close();
    } else if (nome == QLatin1String("aba")) {
        // Rejoins a title that the script split at spaces, with single spaces between the words.
        // If several tabs share it, the loop ends on the last one.
        const QString titulo = p.mid(1).join(QLatin1Char(' '));
        QTabWidget* abas = m_janela->abas();
        int achada = -1;
        for (int i = 0; abas && i < abas->count(); ++i)
            if (semAtalho(abas->tabText(i)) == titulo)
                achada = i;
        if (achada < 0)
            detalhe = QStringLiteral(" (sem essa aba)");
        else
            abas->setCurrentIndex(achada);
    } else if (nome == QLatin1String("subaba") || nome == QLatin1String("ficha-aba")) {
        QWidget* raiz = nome == QLatin1String("subaba") ? paginaDaFrente() : m_ultimaFicha.data();
        auto* abas = qobject_cast<QTabWidget*>(raiz);
        if (!abas)
            abas = primeiroVisivel<QTabWidget>(raiz);
        if (!abas || abas->count() == 0) {
            detalhe = QStringLiteral(" (sem abas)");
        } else {
            abas->setCurrentIndex(int(numero(1, 0)) % abas->count());
            detalhe = QStringLiteral(" ") + semAtalho(abas->tabText(abas->currentIndex()));
        }
    } else if (nome == QLatin1String("linha")) {
        QAbstractItemView* lista = primeiroVisivel<QAbstractItemView>(paginaDaFrente());
        const int linhas = lista && lista->model() ? lista->model()->rowCount(lista->rootIndex()) : 0;
        if (linhas == 0) {
            detalhe = QStringLiteral(" (lista vazia)");
        } else {
            // Rows are counted and indexed under the view's root index, since a view may show only
            // a branch of its model.
            const QModelIndex i = lista->model()->index(int(numero(1, 0)) % linhas, 0, lista->rootIndex());
            lista->setCurrentIndex(i);
        }
    } else if (nome == QLatin1String("botao")) {
        const QString texto = p.mid(1).join(QLatin1Char(' '));
        QAbstractButton* alvo = nullptr;
        if (QWidget* pagina = paginaDaFrente())
            for (QAbstractButton* b : pagina->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled() && semAtalho(b->text()).startsWith(texto)) {
                    alvo = b;
                    break;
                }
        if (!alvo) {
            detalhe = QStringLiteral(" (sem o botão)");
        } else {
            detalhe = QStringLiteral(" ") + semAtalho(alvo->text());
            // Logs here and returns early, so the action precedes everything the click sets off
            // and is not logged a second time at the end.
            anotar(QStringLiteral("acao"), p.join(QLatin1Char(' ')) + detalhe);
            // O clique pode abrir um formulário modal: a sonda o responde de
            // dentro do laço dele; o roteiro espera a volta.
            QPointer<QAbstractButton> pb(alvo);
            // Deferring the click lets varrer return first, so the scan timer can tick again
            // inside the modal loop the click may open. The button may be destroyed before then,
            // hence the guarded pointer.
            QTimer::singleShot(0, this, [pb] {
                if (pb)
                    pb->click();
            });
            return;
        }
    } else if (nome == QLatin1String("ficha")) {
        QList<const No*> dispositivos;
        for (const No& no : m_janela->ultimoMapa().nos)
            if (!no.ehObjeto && !no.ehRede && no.codigo > 0)
                dispositivos.append(&no);
        if (dispositivos.isEmpty()) {
            detalhe = QStringLiteral(" (sem dispositivos)");
        } else {
            const No* no = dispositivos.at(int(numero(1, 0)) % int(dispositivos.size()));
            detalhe = QLatin1Char(' ') + no->chave;
            m_janela->abrirFicha(no->codigo, no->nome);
            // Remembered for "ficha-aba". The pointer becomes null when that window is destroyed,
            // and the action then reports that there are no tabs.
            m_ultimaFicha = m_janela->fichas().value(no->codigo);
        }
    } else if (nome == QLatin1String("ficha-fechar")) {
        for (QWidget* f : m_janela->fichas())
            f->close();
    } else if (!tela) {
        detalhe = QStringLiteral(" (sem mapa)");
    } else if (nome == QLatin1String("enquadrar")) {
        tela->enquadrar();
    } else if (nome == QLatin1String("zoom")) {
        const QPointF ponto(tela->width() * numero(2, 0.5), tela->height() * numero(3, 0.5));
        // Qt counts 120 units for one wheel notch, so 2 steps send 240 and a negative number turns
        // the wheel the other way. The point is a fraction of the size: 0.5 on a width of 800 is x
        // = 400.
        QWheelEvent ev(ponto, tela->mapToGlobal(ponto), QPoint(), QPoint(0, int(120 * numero(1, 1))),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(tela, &ev);
    } else if (nome == QLatin1String("arrastar")) {
        const QPointF de(tela->width() * numero(1, 0.5), tela->height() * numero(2, 0.5));
        const QPointF para(tela->width() * numero(3, 0.5), tela->height() * numero(4, 0.5));
        arrastar(tela, de, para, Qt::MiddleButton);
    } else if (nome == QLatin1String("clicar") || nome == QLatin1String("mover")) {
        const bool mover = nome == QLatin1String("mover");
        QStringList chaves;
        // "mover" counts devices only, while "clicar" counts every node in view, so the same
        // number can mean different nodes in the two actions.
        QList<QPointF> centros = centrosNaVista(tela, mover, &chaves);
        if (centros.isEmpty()) {
            detalhe = QStringLiteral(" (nada na vista)");
        } else {
            const int i = int(numero(1, 0)) % int(centros.size());
            // Fora da tela, o operador enquadraria antes.
            if (!tela->rect().contains(centros.at(i).toPoint())) {
                tela->enquadrar();
                chaves.clear();
                // Framing changes scale and offset, so the old centres no longer hold. The keys
                // were cleared first because the call appends to them and would otherwise leave
                // two sets.
                centros = centrosNaVista(tela, mover, &chaves);
            }
            const QPointF alvo = centros.value(i);
            detalhe = QLatin1Char(' ') + chaves.value(i);
            if (mover) {
                arrastar(tela, alvo, alvo + QPointF(numero(2, 40), numero(3, 0)), Qt::LeftButton);
            } else {
                // Press and release at the same point with no move between them, so the map
                // receives a click and not a drag.
                mouse(tela, QEvent::MouseButtonPress, alvo, Qt::LeftButton, Qt::LeftButton);
                mouse(tela, QEvent::MouseButtonRelease, alvo, Qt::LeftButton, Qt::NoButton);
            }
        }
    } else {
        detalhe = QStringLiteral(" (ação desconhecida)");
    }
    // Written after the action, so what it triggers directly, such as a status text, appears
    // earlier in the log than the action itself.
    anotar(QStringLiteral("acao"), p.join(QLatin1Char(' ')) + detalhe);
}

}
