/*
 * Gives the appearance dialog tests their shared ground: a server answer with catalogues, a
 * renewed login, lookups inside a dialog, captures and field-by-field comparisons. A test serves
 * mapaComCatalogos through its Ambiente, may call entrarCom to change the session's permissions,
 * and then opens a dialog on that client. The lookups find widgets by dynamic property or by their
 * place in the widget tree. Catalogue lists are filled in a fixed order and tests pick combo items
 * and colour buttons by index, so reordering a list here changes what those tests click.
 */
#pragma once
// Catálogos, login com permissões e capturas para os testes dos diálogos de aparência.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>

#include "dialogos/ambiente.h"
#include "nucleo/enlace.h"
#include "nucleo/no.h"
#include "nucleo/tema.h"

namespace zarn::teste {

inline QJsonObject opcao(const QString& rotulo, const QString& valor)
{
    return QJsonObject{{"rotulo", rotulo}, {"valor", valor}};
}

// Os 35 ícones embutidos, cada um com um rótulo legível; o do roteador é
// longo de propósito, para a legenda cortada.
inline QJsonArray imagensDoCatalogo()
{
    const QList<QPair<QString, QString>> lista{
        {"access-point.svg", "Access point"},     {"antena-setorial.svg", "Antena setorial"},
        {"balanceador.svg", "Balanceador"},       {"banco-de-dados.svg", "Banco de dados"},
        {"camera.svg", "Câmera"},                 {"controladora.svg", "Controladora"},
        {"conversor-midia.svg", "Conversor de mídia"}, {"cpe.svg", "CPE"},
        {"desktop.svg", "Desktop"},               {"dispositivo.svg", "Dispositivo"},
        {"firewall.svg", "Firewall"},             {"gateway-iot.svg", "Gateway IoT"},
        {"impressora.svg", "Impressora"},         {"maquina-virtual.svg", "Máquina virtual"},
        {"modem.svg", "Modem"},                   {"nobreak.svg", "Nobreak"},
        {"notebook.svg", "Notebook"},             {"nuvem.svg", "Nuvem"},
        {"olt.svg", "OLT"},                       {"pabx.svg", "PABX"},
        {"patch-panel.svg", "Patch panel"},       {"pdu.svg", "PDU"},
        {"rack.svg", "Rack"},                     {"radio.svg", "Rádio"},
        {"roteador.svg", "Roteador de borda do cliente principal"},
        {"satelite.svg", "Satélite"},             {"sensor.svg", "Sensor"},
        {"servidor.svg", "Servidor"},             {"smartphone.svg", "Smartphone"},
        {"splitter.svg", "Splitter"},             {"storage.svg", "Storage"},
        {"switch.svg", "Switch"},                 {"tablet.svg", "Tablet"},
        {"telefone-ip.svg", "Telefone IP"},       {"torre.svg", "Torre"}};
    QJsonArray a;
    // The pairs hold file then label, while opcao takes label then value. Both are strings, so the
    // compiler would not notice a swap.
    for (const auto& [arquivo, rotulo] : lista)
        a.append(opcao(rotulo, arquivo));
    return a;
}

// Lower case matters: tests compare these with the "cor" property as text, and QColor::name() also
// gives lower case.
inline QStringList coresDoCatalogo()
{
    return {"#1d4ed8", "#16a34a", "#dc2626", "#f59e0b", "#7c3aed", "#0891b2", "#db2777"};
}

// Builds the answer that carries the catalogues; the map itself stays empty because the tests
// build their own nodes and links. Positions count: shape 2 is CIRCULO, link type 1 is RADIO and 2
// is CABO.
inline QJsonObject mapaComCatalogos()
{
    QJsonArray cores;
    for (const QString& c : coresDoCatalogo())
        cores.append(c);
    const QJsonObject cat{
        {"formas_objeto", QJsonArray{opcao("Retângulo", "RETANGULO"), opcao("Quadrado", "QUADRADO"),
                                     opcao("Círculo", "CIRCULO"), opcao("Cartão", "CARTAO")}},
        {"imagens", imagensDoCatalogo()},
        {"posicoes_imagem", QJsonArray{opcao("Acima do nome", "ACIMA"), opcao("À esquerda", "ESQUERDA")}},
        {"cores_mapa", cores},
        {"glifos_rede", QJsonArray{opcao("Globo", "GLOBO"), opcao("Switch", "SWITCH"), opcao("Anel", "ANEL"),
                                   opcao("Wi-Fi", "WIFI"), opcao("Malha", "MALHA"), opcao("Hub", "HUB"),
                                   opcao("Nenhum", "NENHUM")}},
        {"tipos_enlace", QJsonArray{opcao("Fibra", "FIBRA"), opcao("Rádio", "RADIO"), opcao("Cabo", "CABO")}}};
    return QJsonObject{{"ok", true}, {"mapa", QJsonObject{}}, {"catalogos", cat}};
}

// Entra de novo como "op", agora com estas permissões na sessão.
inline bool entrarCom(Ambiente& amb, const QJsonObject& permissoes)
{
    amb.srv->definirUsuario(QStringLiteral("op"), QStringLiteral("s"),
                            QJsonObject{{"codigo", 1}, {"permissoes", permissoes}});
    // The spy must exist before entrar, or a quick answer could go uncounted. On a timeout the &&
    // stops before first(), which needs at least one recorded signal.
    QSignalSpy entrou(amb.api.get(), &ClienteApi::entrou);
    amb.api->entrar(QStringLiteral("op"), QStringLiteral("s"));
    const bool ok = entrou.wait(5000) && entrou.first().at(0).toBool();
    // Forgets the requests made by the login, so a test can count its own from zero.
    amb.srv->limparRequisicoes();
    return ok;
}

// Primeiro botão (de qualquer tipo) com esta propriedade igual ao valor.
template <typename B = QAbstractButton>
B* botaoPor(QWidget* w, const char* propriedade, const QString& valor)
{
    // A missing property converts to an empty string, so without isValid a search for "" (the
    // automatic colour, no image) would match unrelated buttons.
    for (B* b : w->findChildren<B*>())
        if (b->property(propriedade).isValid() && b->property(propriedade).toString() == valor)
            return b;
    return nullptr;
}

template <typename B = QAbstractButton>
QStringList marcados(QWidget* w, const char* propriedade)
{
    // Returns a list rather than one value so that two buttons checked at once, or none, show up
    // in the comparison.
    QStringList r;
    for (B* b : w->findChildren<B*>())
        if (b->property(propriedade).isValid() && b->isChecked())
            r.append(b->property(propriedade).toString());
    return r;
}

// A linha de erro: o único rótulo com quebra de linha posto direto no diálogo.
inline QLabel* rotuloErro(QDialog* d)
{
    for (auto* l : d->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->wordWrap())
            return l;
    return nullptr;
}

// Pixels não transparentes no retângulo.
inline int opacos(const QImage& img, const QRect& r)
{
    int n = 0;
    // QRect's bottom() and right() are inclusive, hence <=. A 40 x 40 rectangle at the origin runs
    // 0 to 39, or 1600 pixels; an empty one counts 0. The rectangle must lie inside the image.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// Tabela de casos com os dois temas, para as capturas.
inline void temasClaroEEscuro()
{
    QTest::addColumn<QString>("tema");
    QTest::newRow("claro") << "claro";
    QTest::newRow("escuro") << "escuro";
}

// Com TAVRIN_CAPTURAS apontando uma pasta, grava a imagem do widget para conferir a olho.
inline QImage capturar(QWidget* w, const QString& nome)
{
    // The grab happens even when nothing is saved, so callers can check the returned image without
    // the variable set.
    const QImage img = w->grab().toImage();
    const QByteArray pasta = qgetenv("TAVRIN_CAPTURAS");
    if (!pasta.isEmpty())
        img.save(QDir(QString::fromLocal8Bit(pasta)).filePath(nome + QStringLiteral(".png")));
    return img;
}

// A folha de estilo da aplicação, como a janela principal põe, só durante a captura.
struct FolhaDaAplicacao {
    explicit FolhaDaAplicacao(const Tema& tema) { qApp->setStyleSheet(tema.folhaDeEstilo()); }
    ~FolhaDaAplicacao() { qApp->setStyleSheet(QString()); }
};

// Compares just the fields listed. A new field that the dialog can change must be added here, or
// the cancel test will not notice that it was left altered.
inline bool mesmoNo(const No& a, const No& b)
{
    return a.chave == b.chave && a.codigo == b.codigo && a.ehObjeto == b.ehObjeto && a.nome == b.nome
           && a.forma == b.forma && a.cor == b.cor && a.larg == b.larg && a.alt == b.alt && a.imagem == b.imagem
           && a.imagem_pos == b.imagem_pos && a.imagem_escala == b.imagem_escala && a.so_imagem == b.so_imagem
           && a.exibir_nome == b.exibir_nome && a.glifo == b.glifo && a.ehRede == b.ehRede;
}

inline bool mesmoEnlace(const Enlace& a, const Enlace& b)
{
    return a.codigo == b.codigo && a.origem == b.origem && a.destino == b.destino && a.tipo == b.tipo
           && a.cor == b.cor && a.monitorar == b.monitorar && a.if_indice == b.if_indice
           && a.if_dispositivo == b.if_dispositivo;
}

}
