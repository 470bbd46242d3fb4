/*
 * Builds the five registry pages, passes theme, reloads and live state on to them, and offers the
 * shared dialogs for saving a record and confirming a deletion. Most methods only forward to one
 * page or to the device editor, which all exist once the constructor ends. A save goes from the
 * form's confirmado signal, through the fixed values and the optional adjustment, to
 * gravarFormulario, which picks the API call from the destination. A successful reply closes the
 * form if it is still open, announces the change and reloads every page.
 */
#include "cadastros/telacadastros.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "cadastros/formulariogenerico.h"
#include "cadastros/editordispositivo.h"
#include "cadastros/paginacidades.h"
#include "cadastros/paginadispositivos.h"
#include "cadastros/paginaobjetos.h"
#include "cadastros/paginaredes.h"
#include "cadastros/paginahierarquia.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

QString hex(const QColor& c)
{
    // HexRgb leaves the alpha out, so the style sheet gets plain "#rrggbb": red 255, green 128,
    // blue 0 becomes "#ff8000".
    return c.name(QColor::HexRgb).toLower();
}

const QString PREFIXO_APP = QStringLiteral("/app");
const QString DESTINO_OBJETO = QStringLiteral("objeto");
const QString DESTINO_DISPOSITIVO = QStringLiteral("dispositivo");

}

QString folhaDosCadastros(const Tema& t)
{
    // The numbers follow the argument order below: 1 background, 2 text, 3 card, 4 alternate
    // background, 5 border, 6 neutral, 7 error. Moving an argument recolours every rule that uses
    // its number.
    return QStringLiteral(
               "QWidget { background: %1; color: %2; }"
               "QTableWidget, QTreeWidget { background: %3; alternate-background-color: %4;  color: %2; "
               "gridline-color: %5; border: 1px solid %5; border-radius: 6px; }"
               "QHeaderView::section { background: %4; color: %2; border: 0;  border-bottom: 1px solid %5; "
               "padding: 5px; }"
               "QPushButton { background: %3; color: %2; border: 1px solid %5;  border-radius: 6px; padding: 5px 12px; }"
               "QPushButton:disabled { color: %6; }"
               "QTabBar::tab { background: %4; color: %2; padding: 6px 12px; }"
               "QTabBar::tab:selected { background: %3; }"
               "QLineEdit { background: %3; color: %2; border: 1px solid %5; border-radius: 6px;  padding: 4px 6px; }"
               "QLabel#alerta { color: %7; border: 1px solid %7; border-radius: 6px;  padding: 6px 8px; }")
        .arg(hex(t.fundo), hex(t.texto), hex(t.cartao), hex(t.fundoAlternado), hex(t.borda), hex(t.neutro),
             hex(t.erro));
}

TelaCadastros::TelaCadastros(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
    // Esta ordem de montagem é a das páginas que dependem umas das outras.
    m_hierarquia = new PaginaHierarquia(this);
    paginaHierarquia = m_hierarquia;
    m_cidades = new PaginaCidades(this);
    paginaCidades = m_cidades;

    // The editor must exist before the devices page, which receives it in its constructor.
    m_editorDispositivo = new EditorDispositivo(this);
    m_dispositivos = new PaginaDispositivos(this, m_editorDispositivo);
    paginaDispositivos = m_dispositivos;
    m_objetos = new PaginaObjetos(this);
    paginaObjetos = m_objetos;
    m_redes = new PaginaRedes(this);
    paginaRedes = m_redes;
    // Todo inventário anunciado, seja de quem for o pedido, refaz a tabela.
    connect(m_api, &ClienteApi::inventarioRecebido, this,
            [this](const QList<DispositivoCadastro>& lista) { m_dispositivos->aoReceberInventarioCadastro(lista); });

    // The pages are children of a widget without a layout, so left visible they would pile up in
    // its top left corner when it is shown.
    for (QWidget* p : paginas())
        p->hide();
}

QList<QWidget*> TelaCadastros::paginas() const
{
    return {paginaHierarquia, paginaCidades, paginaRedes, paginaDispositivos, paginaObjetos};
}

void TelaCadastros::definirTema(const Tema& tema)
{
    // The theme is stored before the loop because temaMudou makes pages read tema() again, and
    // they must find the new one.
    m_tema = tema;
    const QString folha = folhaDosCadastros(m_tema);
    for (QWidget* p : paginas()) {
        if (!p)
            continue;
        p->setStyleSheet(folha);
        // A page that does not derive from PaginaCadastro gives null here and receives only the
        // style sheet.
        if (auto* pagina = qobject_cast<PaginaCadastro*>(p))
            pagina->temaMudou();
    }
}

void TelaCadastros::atualizar()
{
    // Tudo sai de uma vez; cada página se enche quando a sua resposta chegar.
    m_hierarquia->atualizar();
    // No callback is passed to these loads, so nothing here may count on one list having arrived
    // before another.
    carregarCidades();
    carregarRedes();
    m_dispositivos->pedirInventario();
    m_objetos->carregarObjetos();
}

void TelaCadastros::atualizarHierarquia()
{
    m_hierarquia->atualizar();
}

void TelaCadastros::atualizarCidades()
{
    m_cidades->atualizar();
}

void TelaCadastros::atualizarRedes()
{
    m_redes->atualizar();
}

void TelaCadastros::atualizarDispositivos()
{
    m_dispositivos->atualizar();
}

void TelaCadastros::atualizarObjetos()
{
    m_objetos->atualizar();
}

void TelaCadastros::aplicarEstado(const QHash<QString, Estado>& porNo)
{
    m_dispositivos->aplicarEstado(porNo);
}

// Creating and editing devices goes straight to the editor, the same object the devices page
// holds, while new objects go through their own page.
void TelaCadastros::novoDispositivoEm(int x, int y, int rede)
{
    m_editorDispositivo->novoDispositivoEm(x, y, rede);
}

void TelaCadastros::novoObjetoEm(int x, int y, int rede)
{
    m_objetos->novoObjetoEm(x, y, rede);
}

void TelaCadastros::editarDispositivoPorCodigo(int codigo)
{
    m_editorDispositivo->editarDispositivoPorCodigo(codigo);
}

void TelaCadastros::carregarCamposHierarquia()
{
    m_hierarquia->carregarCamposHierarquia();
}

void TelaCadastros::carregarHierarquia(std::function<void()> pronto, bool mesmoComErro)
{
    m_hierarquia->carregarHierarquia(std::move(pronto), mesmoComErro);
}

void TelaCadastros::carregarCidades(std::function<void()> pronto)
{
    m_cidades->carregarCidades(std::move(pronto));
}

void TelaCadastros::carregarRedes(std::function<void()> pronto, bool mesmoComErro)
{
    m_redes->carregarRedes(std::move(pronto), mesmoComErro);
}

void TelaCadastros::abrirFormulario(const QString& titulo, const QList<CampoForm>& campos, const QString& destino,
                                    const QJsonObject& fixos, const OpcoesFormulario& opcoes)
{
    auto* formulario = new FormularioGenerico(titulo, campos, m_tema, this);
    if (opcoes.aoMontar)
        opcoes.aoMontar(formulario);
    connect(formulario, &FormularioGenerico::confirmado, this,
            [this, formulario, titulo, destino, fixos, ajustar = opcoes.ajustarCorpo,
             mensagem = opcoes.mensagemDeSucesso](const QJsonObject& valores) {
                // Each confirmation starts again from the values the form sends, so a retry after
                // an error does not inherit changes made by an earlier adjustment.
                QJsonObject corpo = valores;
                // insert replaces a key that is already there: if the form sends "codigo" 0 and
                // fixos holds 7, the body carries 7.
                for (auto it = fixos.begin(); it != fixos.end(); ++it)
                    corpo.insert(it.key(), it.value());
                if (ajustar)
                    ajustar(corpo);
                gravarFormulario(formulario, titulo, destino, corpo, mensagem);
            });
    formulario->exec();
    // exec() has returned, so the form can go once control is back in the event loop. A reply that
    // arrives after that finds the QPointer null.
    formulario->deleteLater();
}

void TelaCadastros::gravarFormulario(FormularioGenerico* formulario, const QString& titulo, const QString& destino,
                                     const QJsonObject& corpo,
                                     const std::function<QString(const QJsonObject&)>& mensagemDeSucesso)
{
    // A resposta vale mesmo com o formulário já fechado: quem cancelou durante a
    // gravação ainda precisa saber que ela aconteceu, e as telas recarregam.
    QPointer<FormularioGenerico> aberto(formulario);
    // The body is captured by value because the reply comes after this method has returned, and
    // the success message is built from what was sent.
    auto sucesso = [this, aberto, corpo, mensagemDeSucesso] {
        if (aberto)
            aberto->accept();
        QString texto = mensagemDeSucesso ? mensagemDeSucesso(corpo) : QString();
        if (texto.isEmpty())
            texto = tr("Gravado.");
        emit aviso(texto);
        emit cadastroMudou();
        // Everything is reloaded, not just the page that opened the form, since the lists one page
        // loads also feed the choices in other pages' forms.
        atualizar();
    };
    // On failure the form stays open with what was typed, so the user can correct it and confirm
    // again. Once it has closed, this callback does nothing.
    auto erro = [aberto](const QString& mensagem) {
        if (aberto)
            aberto->mostrarErro(mensagem);
    };
    // The prefix only marks the route and is cut before sending: "/app/rota.php" goes out as
    // "/rota.php". A new kind of destination needs its own branch here, because text that matches
    // none of them sends nothing.
    if (destino.startsWith(PREFIXO_APP)) {
        m_api->enviarApp(destino.mid(PREFIXO_APP.size()), corpo, [sucesso](const QJsonObject&) { sucesso(); },
                         titulo, this, erro);
    } else if (destino == DESTINO_OBJETO) {
        m_api->salvarObjeto(corpo, RetornoApi{this, sucesso, erro});
    } else if (destino == DESTINO_DISPOSITIVO) {
        m_api->salvarDispositivo(corpo, RetornoApi{this, sucesso, erro});
    }
}

bool TelaCadastros::confirmarExclusao(const QString& pergunta, const QString& nome, const QString& detalhe)
{
    QString texto = pergunta;
    // Name and detail are each added after a blank line, and an empty one leaves no gap or empty
    // quotes behind.
    if (!nome.isEmpty())
        texto += QStringLiteral("\n\n“%1”").arg(nome);
    if (!detalhe.isEmpty())
        texto += QStringLiteral("\n\n") + detalhe;
    QMessageBox caixa(QMessageBox::Warning, tr("Confirmar exclusão"), texto, QMessageBox::NoButton, this);
    // The name is data typed by users, so markup in it must appear as characters: "<b>" is shown,
    // not applied.
    caixa.setTextFormat(Qt::PlainText);
    QPushButton* cancelar = caixa.addButton(tr("Cancelar"), QMessageBox::RejectRole);
    QPushButton* excluir = caixa.addButton(tr("Excluir"), QMessageBox::DestructiveRole);
    // Enter and Esc both land on cancel, so deleting takes a deliberate choice of the other
    // button.
    caixa.setDefaultButton(cancelar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    // The buttons belong to caixa, so the comparison has to happen while it still exists. Any
    // result other than the delete button counts as no.
    return caixa.clickedButton() == excluir;
}

}
