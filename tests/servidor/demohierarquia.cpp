// Rotas de demonstração da hierarquia (estados > cidades > empresas > salas)
// e da página de cidades. Estados, cidades e empresas ficam em
// ServidorDemo::m_hierarquia; as salas são as do mapa (m_mapa["salas"]),
// para o mapa, os dispositivos e a planta verem as mesmas. Tudo muda em
// memória e aparece na próxima carga.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <functional>

#include "servidor/rotasdemo.h"
#include "servidor/respostasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

namespace {

using L = QLatin1String;

const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
// These level names do double duty: they are the tipo values accepted in requests and the keys
// under which the lists are stored. The same texts appear again in niveis(), so a renamed level
// must change in both places.
const QString ESTADOS = QStringLiteral("estados");
const QString CIDADES = QStringLiteral("cidades");
const QString EMPRESAS = QStringLiteral("empresas");
const QString SALAS = QStringLiteral("salas");
// Placeholder for "alterado" on a record that has not been edited yet; gravar replaces it with
// date and user on the first edit.
const QString SEM_ALTERACAO = QStringLiteral("—");

// Builds one field definition for the client's form. Names and labels are UTF-8 literals, which
// QJsonValue decodes as such, so accents survive. The limits given here only describe the field to
// the client; gravar makes its own checks on nome and sigla.
QJsonObject campo(const char* nome, const char* rotulo, bool obrigatorio, int max, const char* tipo = "text",
                  bool maiusculo = false)
{
    return {{"nome", nome}, {"rotulo", rotulo}, {"obrigatorio", obrigatorio}, {"max", max}, {"tipo", tipo},
            {"maiusculo", maiusculo}};
}

// As definições dos níveis, como o servidor de verdade as manda.
QJsonArray niveis()
{
    // Levels run from top to bottom, and "pai" names the level above, empty for states. paiDe
    // repeats this chain with the key each child stores, so a new level or a changed parent has to
    // be entered there too. The list is also what the server itself goes by, because camposDoNivel
    // reads it to decide which keys may be saved.
    return {
        QJsonObject{{"tipo", "estados"}, {"singular", "Estado"}, {"plural", "Estados"}, {"pai", ""},
                    {"campos", QJsonArray{campo("nome", "Nome do estado", true, 80),
                                          campo("sigla", "Sigla", true, 2, "text", true)}}},
        QJsonObject{{"tipo", "cidades"}, {"singular", "Cidade"}, {"plural", "Cidades"}, {"pai", "estados"},
                    {"campos", QJsonArray{campo("nome", "Nome da cidade", true, 80),
                                          campo("descricao", "Descrição", false, 500, "textarea")}}},
        QJsonObject{{"tipo", "empresas"}, {"singular", "Empresa"}, {"plural", "Empresas"}, {"pai", "cidades"},
                    {"campos", QJsonArray{campo("nome", "Razão social", true, 120),
                                          campo("endereco", "Endereço", false, 200),
                                          campo("observacoes", "Observações", false, 500, "textarea")}}},
        QJsonObject{{"tipo", "salas"}, {"singular", "Sala"}, {"plural", "Salas"}, {"pai", "empresas"},
                    {"campos", QJsonArray{campo("nome", "Nome da sala", true, 80), campo("andar", "Andar", false, 20),
                                          campo("descricao", "Descrição", false, 300, "textarea")}}},
    };
}

// Os campos que cada nível grava (os mesmos das definições).
QStringList camposDoNivel(const QString& tipo)
{
    // An unknown level matches nothing and yields an empty list. The handlers rely on that as
    // their test for a valid tipo, so a level must keep at least one field.
    QStringList r;
    for (const QJsonValue& n : niveis()) {
        if (n[L("tipo")].toString() != tipo)
            continue;
        for (const QJsonValue& c : n[L("campos")].toArray())
            r << c[L("nome")].toString();
    }
    return r;
}

// Local time to the minute, already formatted for display in the "alterado" text.
QString agora()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Linear search by code that returns a position, not a code. The result is -1 when nothing
// matches, and position 0 is a valid hit, so callers must compare with 0 and not treat the result
// as a boolean.
int indice(const QJsonArray& itens, int codigo)
{
    for (qsizetype i = 0; i < itens.size(); ++i) {
        if (itens.at(i)[L("codigo")].toInt() == codigo)
            return static_cast<int>(i);
    }
    return -1;
}

// An empty list gives 0, so the first record created gets code 1. New codes are this value plus
// one: with codes 1, 2 and 4 the next is 5, and the gap at 3 stays open.
int maiorCodigo(const QJsonArray& itens)
{
    int maior = 0;
    for (const QJsonValue& v : itens)
        maior = qMax(maior, v[L("codigo")].toInt());
    return maior;
}

// Selects the items whose parent key holds the given code, keeping their order. The result is a
// copy, good for reading, counting and testing for children; changing it does not touch the stored
// list. An item without the key reads as 0 and so belongs to no parent with a positive code.
QJsonArray filhosDe(const QJsonArray& itens, const char* chavePai, int pai)
{
    QJsonArray r;
    for (const QJsonValue& v : itens) {
        if (v[L(chavePai)].toInt() == pai)
            r.append(v);
    }
    return r;
}

// The part shared by the levels. Callers add the parent key and the level's own fields afterwards.
QJsonObject registro(int codigo, const QString& nome, const QString& quem)
{
    return {{"codigo", codigo}, {"nome", nome}, {"cadastrado", quem}, {"alterado", SEM_ALTERACAO}};
}

// O site de exemplo: os estados, as cidades e as empresas que as salas do mapa citam.
void semear(QJsonObject& h, QJsonArray& salas)
{
    // The codes given here are what the cities below refer to in "estado": 1 for Paraná, 2 for
    // Santa Catarina.
    QJsonObject pr = registro(1, QStringLiteral("Paraná"), QStringLiteral("Ana Souza"));
    pr.insert("sigla", "PR");
    QJsonObject sc = registro(2, QStringLiteral("Santa Catarina"), QStringLiteral("Ana Souza"));
    sc.insert("sigla", "SC");
    h.insert(ESTADOS, QJsonArray{pr, sc});

    // The last number is the code of the state the city belongs to. The texts arrive as plain
    // UTF-8 bytes and need fromUtf8 to keep their accents.
    auto cidade = [](int codigo, const char* nome, int estado, const char* descricao) {
        QJsonObject c = registro(codigo, QString::fromUtf8(nome), QStringLiteral("Ana Souza"));
        c.insert("estado", estado);
        c.insert("descricao", QString::fromUtf8(descricao));
        return c;
    };
    // The loop over the rooms finds a city by comparing names, so these names must be spelled
    // exactly as the map's rooms spell them.
    QJsonArray cidades{cidade(1, "Curitiba", 1, "Capital: datacenter central, POP norte e o escritório."),
                       cidade(2, "Campo Largo", 1, "Torre de rádio que atende a região metropolitana oeste."),
                       cidade(3, "Ponta Grossa", 1, ""), cidade(4, "Joinville", 2, "")};
    // toObject returns a copy, so the edited object has to be put back with replace. Only Curitiba
    // starts with an edit mark; the other cities keep the dash.
    QJsonObject alterada = cidades.at(0).toObject();
    alterada.insert("alterado", QStringLiteral("12/05/2026 09:14 por demo"));
    cidades.replace(0, alterada);
    h.insert(CIDADES, cidades);

    // Uma empresa por (empresa, cidade) das salas do mapa.
    QJsonArray empresas;
    // Turns the texts in each room into links by code. The city is looked up by name, then the
    // company by name and city, and a company is created the first time its pair turns up.
    for (qsizetype i = 0; i < salas.size(); ++i) {
        QJsonObject sala = salas.at(i).toObject();
        // Stays 0 when no city has the room's city name. The company is then created with city 0,
        // and the tree, which descends from the cities, does not list it.
        int cidadeCodigo = 0;
        for (const QJsonValue& c : std::as_const(cidades)) {
            if (c[L("nome")].toString() == sala.value(L("cidade")).toString())
                cidadeCodigo = c[L("codigo")].toInt();
        }
        int empresa = 0;
        for (const QJsonValue& e : std::as_const(empresas)) {
            // Both parts must match, so the same company name in Curitiba and in Joinville gives
            // two records with their own codes, each under its own city.
            if (e[L("nome")].toString() == sala.value(L("empresa")).toString() && e[L("cidade")].toInt() == cidadeCodigo)
                empresa = e[L("codigo")].toInt();
        }
        // Codes start at 1, which leaves 0 free to mean that the search found nothing.
        if (empresa == 0) {
            empresa = maiorCodigo(empresas) + 1;
            QJsonObject e = registro(empresa, sala.value(L("empresa")).toString(), QStringLiteral("demo"));
            e.insert("cidade", cidadeCodigo);
            e.insert("endereco", QString());
            e.insert("observacoes", QString());
            empresas.append(e);
        }
        // This code is the link the rest of the file follows from room to company. The room still
        // keeps the company and city names as text, and those copies are what propagarNome has to
        // maintain.
        sala.insert("empresa_codigo", empresa);
        sala.insert("cadastrado", QStringLiteral("demo"));
        salas.replace(i, sala);
    }
    h.insert(EMPRESAS, empresas);
}

// The action must be listed under permissoes.hierarquia in the user's data. If any step of that
// path is absent, Qt returns an empty object or array and the answer is no.
bool pode(const QJsonObject& usuario, const char* acao)
{
    const QJsonArray acoes = usuario.value(L("permissoes")).toObject().value(L("hierarquia")).toArray();
    return acoes.contains(QString::fromLatin1(acao));
}

// Nome em texto de um corpo: aparado; vazio quando falta ou não é texto.
QString textoDe(const QJsonObject& corpo, const QString& chave)
{
    return corpo.value(chave).toString().trimmed();
}

}

// Seeds the data, builds a set of small lambdas over it, then registers the routes. The lambdas
// capture one another by value, so the handlers stay usable after this function has returned.
// Reads go through lista and writes through trocar; gravar and excluir hold the rules, and both
// the hierarchy routes and the city routes call them, so a rule changed there applies to both
// pages.
void registrarDemoHierarquia(ServidorDemo& demo)
{
    // The handlers keep this bare pointer, so the server object must outlive them.
    ServidorDemo* d = &demo;
    // The value is a copy: semear adds the company codes to it, and the insert below puts it back
    // into the map. Without that insert the rooms would have no link to their companies.
    QJsonArray salasDoMapa = demo.m_mapa.value(SALAS).toArray();
    semear(demo.m_hierarquia, salasDoMapa);
    demo.m_mapa.insert(SALAS, salasDoMapa);

    // Hides the fact that rooms live in the map and the other levels in m_hierarquia. It returns a
    // copy, and an unknown level gives an empty array.
    auto lista = [d](const QString& tipo) {
        return tipo == SALAS ? d->m_mapa.value(SALAS).toArray() : d->m_hierarquia.value(tipo).toArray();
    };
    // Replaces the whole list of a level. An edit made on a copy from lista takes effect only once
    // it passes through here.
    auto trocar = [d](const QString& tipo, const QJsonArray& itens) {
        if (tipo == SALAS)
            d->m_mapa.insert(SALAS, itens);
        else
            d->m_hierarquia.insert(tipo, itens);
    };
    // An unknown code gives an empty name instead of an error.
    auto nomeDe = [lista](const QString& tipo, int codigo) {
        const QJsonArray itens = lista(tipo);
        const int i = indice(itens, codigo);
        return i < 0 ? QString() : itens.at(i)[L("nome")].toString();
    };
    // The user's data is read at each call, so a changed permission counts from the next request
    // on.
    auto direito = [d](const char* acao) { return pode(d->m_dadosUsuario, acao); };
    // O nível de cima de cada nível e a chave com que o filho guarda o pai.
    auto paiDe = [](const QString& tipo) -> std::pair<QString, QString> {
        if (tipo == CIDADES)
            return {ESTADOS, QStringLiteral("estado")};
        if (tipo == EMPRESAS)
            return {CIDADES, QStringLiteral("cidade")};
        if (tipo == SALAS)
            return {EMPRESAS, QStringLiteral("empresa_codigo")};
        // States end up here, as does an unknown level. Callers test for the empty pair to know
        // that there is no parent to check or store.
        return {};
    };
    // Nomes copiados em outros lugares acompanham uma troca de nome.
    auto propagarNome = [d](const QString& tipo, const QString& antigo, const QString& novo, int codigo) {
        if (antigo == novo)
            return;
        // Rooms are matched by company code, not by the old name, so two companies with the same
        // name in different cities do not rename each other's rooms.
        QJsonArray salas = d->m_mapa.value(SALAS).toArray();
        for (qsizetype i = 0; i < salas.size(); ++i) {
            QJsonObject s = salas.at(i).toObject();
            if (tipo == EMPRESAS && s.value(L("empresa_codigo")).toInt() == codigo)
                s.insert("empresa", novo);
            salas.replace(i, s);
        }
        d->m_mapa.insert(SALAS, salas);
        // From here on only cities matter: the lines below update the city name held by rooms and
        // by networks.
        if (tipo != CIDADES)
            return;
        const QJsonArray empresas = d->m_hierarquia.value(EMPRESAS).toArray();
        salas = d->m_mapa.value(SALAS).toArray();
        for (qsizetype i = 0; i < salas.size(); ++i) {
            QJsonObject s = salas.at(i).toObject();
            // A room has no city code, so its city is reached through its company. When city 1 is
            // renamed, a room with empresa_codigo 3 changes only if company 3 has cidade 1.
            const int e = indice(empresas, s.value(L("empresa_codigo")).toInt());
            if (e >= 0 && empresas.at(e)[L("cidade")].toInt() == codigo)
                s.insert("cidade", novo);
            salas.replace(i, s);
        }
        d->m_mapa.insert(SALAS, salas);
        // Networks refer to their city by name alone. That is why the old name has to be passed
        // in: it is the only way to find them.
        QJsonArray redes = d->lista(QStringLiteral("redes"));
        for (qsizetype i = 0; i < redes.size(); ++i) {
            QJsonObject r = redes.at(i).toObject();
            if (r.value(L("cidade")).toString() == antigo)
                r.insert("cidade", novo);
            redes.replace(i, r);
        }
        d->trocarLista(QStringLiteral("redes"), redes);
    };
    // Counts by name, since networks carry no city code. excluir uses the count to refuse a
    // deletion, and the city page shows it.
    auto redesDaCidade = [d](const QString& nome) {
        int n = 0;
        for (const QJsonValue& r : d->lista(QStringLiteral("redes")))
            n += r[L("cidade")].toString() == nome ? 1 : 0;
        return n;
    };

    // Grava um item de qualquer nível; devolve o código, ou a falha em erro.
    auto gravar = [=](const QString& tipo, int codigo, int pai, const QJsonObject& valores,
                      RespostaRoteirizada* erro) -> int {
        // The checks come first and work on copies; nothing is stored until trocar is called, so a
        // refused request leaves the data as it was. Code 0 asks for a new item, a positive code
        // for an edit. A return of 0 means that erro has been filled in.
        const QString nome = valores.value(L("nome")).toString().trimmed();
        if (nome.isEmpty()) {
            *erro = falha(400, QStringLiteral("Informe o nome."));
            return 0;
        }
        if (tipo == ESTADOS) {
            // The text is normalised before it is measured, so " pr " is accepted and stored as
            // PR. An edit of a state must send the sigla too, because an absent one counts as
            // empty and is refused.
            const QString sigla = valores.value(L("sigla")).toString().trimmed().toUpper();
            if (sigla.size() != 2) {
                *erro = falha(400, QStringLiteral("A sigla do estado tem duas letras."));
                return 0;
            }
        }
        QJsonArray itens = lista(tipo);
        const auto [tipoPai, chavePai] = paiDe(tipo);
        const int i = codigo > 0 ? indice(itens, codigo) : -1;
        if (codigo > 0 && i < 0) {
            *erro = falha(404, QStringLiteral("Registro não encontrado."));
            return 0;
        }
        // A new item needs an existing parent. An edit may leave it out, because the record
        // already has one.
        if (!tipoPai.isEmpty() && codigo == 0 && indice(lista(tipoPai), pai) < 0) {
            *erro = falha(400, QStringLiteral("Escolha onde criar: o nível de cima não existe."));
            return 0;
        }
        // A new record takes the next free code and the current user as its creator; an edit
        // starts from the stored record, so whatever is not sent stays as it was.
        QJsonObject item = i >= 0 ? itens.at(i).toObject() : registro(maiorCodigo(itens) + 1, nome, d->m_usuario);
        // Taken before the fields are overwritten, because propagarNome needs the old text to find
        // the networks.
        const QString nomeAntigo = item.value(L("nome")).toString();
        // Only the level's own fields are copied, so a body that also carries codigo or cadastrado
        // cannot overwrite them. A key absent from the body keeps its stored value, while one sent
        // empty clears it.
        for (const QString& chave : camposDoNivel(tipo)) {
            if (valores.contains(chave))
                item.insert(chave, chave == L("sigla") ? valores.value(chave).toString().trimmed().toUpper()
                                                       : valores.value(chave).toString().trimmed());
        }
        item.insert("nome", nome);
        // On an edit, a valid parent code moves the item there; 0 or an unknown code leaves it
        // where it is.
        if (!tipoPai.isEmpty() && pai > 0 && indice(lista(tipoPai), pai) >= 0)
            item.insert(chavePai, pai);
        if (i >= 0)
            item.insert("alterado", QStringLiteral("%1 por %2").arg(agora(), d->m_usuario));
        if (tipo == SALAS) {
            // O mapa mostra a empresa e a cidade da sala por nome.
            const QJsonArray empresas = lista(EMPRESAS);
            const QJsonObject empresa = empresas.at(indice(empresas, item.value(L("empresa_codigo")).toInt())).toObject();
            item.insert("empresa", empresa.value(L("nome")).toString());
            // The texts are derived again on each save of a room, so moving it to another company
            // also corrects its city.
            item.insert("cidade", nomeDe(CIDADES, empresa.value(L("cidade")).toInt()));
            if (!item.contains(L("dispositivos")))
                item.insert("dispositivos", 0);
        }
        if (i >= 0)
            itens.replace(i, item);
        else
            itens.append(item);
        trocar(tipo, itens);
        // Only an edit can leave an old name behind in other records; nothing refers to an item
        // that has just been created.
        if (i >= 0)
            propagarNome(tipo, nomeAntigo, nome, item.value(L("codigo")).toInt());
        return item.value(L("codigo")).toInt();
    };

    // Exclui um item sem filhos; devolve a falha quando há o que perder.
    auto excluir = [=](const QString& tipo, int codigo, RespostaRoteirizada* erro) -> bool {
        QJsonArray itens = lista(tipo);
        const int i = indice(itens, codigo);
        if (i < 0) {
            *erro = falha(404, QStringLiteral("Registro não encontrado."));
            return false;
        }
        // The name is needed for the refusal messages and, for a city, to find its networks.
        const QString nome = itens.at(i)[L("nome")].toString();
        QString motivo;
        // Deletion works from the bottom up: an item that still has something below it is refused,
        // so no child is left pointing to a code that is gone. Deleting state 1 while Curitiba
        // exists, for example, gives the message about cities. For a city, companies are checked
        // before networks, so only the first reason is reported.
        if (tipo == ESTADOS && !filhosDe(lista(CIDADES), "estado", codigo).isEmpty())
            motivo = QStringLiteral("O estado %1 ainda tem cidades: exclua-as antes.").arg(nome);
        else if (tipo == CIDADES && !filhosDe(lista(EMPRESAS), "cidade", codigo).isEmpty())
            motivo = QStringLiteral("A cidade %1 ainda tem empresas: exclua-as antes.").arg(nome);
        else if (tipo == CIDADES && redesDaCidade(nome) > 0)
            motivo = QStringLiteral("A cidade %1 ainda tem redes: mude-as de cidade antes.").arg(nome);
        else if (tipo == EMPRESAS && !filhosDe(lista(SALAS), "empresa_codigo", codigo).isEmpty())
            motivo = QStringLiteral("A empresa %1 ainda tem salas: exclua-as antes.").arg(nome);
        else if (tipo == SALAS && itens.at(i)[L("dispositivos")].toInt() > 0)
            motivo = QStringLiteral("A sala %1 ainda tem dispositivos: mude-os de sala antes.").arg(nome);
        // 409 tells the client that the record exists but is still in use, unlike the 404 for an
        // unknown code.
        if (!motivo.isEmpty()) {
            *erro = falha(409, motivo);
            return false;
        }
        itens.removeAt(i);
        trocar(tipo, itens);
        return true;
    };

    demo.rotaManipulador(GET, QStringLiteral("/app/hierarquia_campos.php"),
                         [](const RequisicaoGravada&) { return ok({{"niveis", niveis()}}); });

    demo.rotaManipulador(GET, QStringLiteral("/app/hierarquia.php"), [=](const RequisicaoGravada&) {
        // This has to come before the lists are read: lista returns copies, so a recount made
        // later would not show in the reply.
        d->recontarSalas();
        const QJsonArray cidades = lista(CIDADES);
        const QJsonArray empresas = lista(EMPRESAS);
        const QJsonArray salas = lista(SALAS);
        QJsonArray estados;
        // The stored lists are flat and linked by code; the tree exists only in this reply. At
        // each level the children are inserted into a copy of the parent, so nothing nested gets
        // back into storage.
        for (const QJsonValue& ve : lista(ESTADOS)) {
            QJsonObject estado = ve.toObject();
            QJsonArray cidadesDoEstado;
            for (const QJsonValue& vc : filhosDe(cidades, "estado", estado[L("codigo")].toInt())) {
                QJsonObject cidade = vc.toObject();
                QJsonArray empresasDaCidade;
                for (const QJsonValue& vm : filhosDe(empresas, "cidade", cidade[L("codigo")].toInt())) {
                    QJsonObject empresa = vm.toObject();
                    QJsonArray salasDaEmpresa;
                    for (const QJsonValue& vs : filhosDe(salas, "empresa_codigo", empresa[L("codigo")].toInt())) {
                        const QJsonObject s = vs.toObject();
                        // Rooms are cut down to four fields, while the upper levels send their
                        // whole record. A room without a device count is sent as 0.
                        salasDaEmpresa.append(QJsonObject{{"codigo", s[L("codigo")]},
                                                          {"nome", s[L("nome")]},
                                                          {"cadastrado", s[L("cadastrado")]},
                                                          {"dispositivos", s[L("dispositivos")].toInt()}});
                    }
                    empresa.insert("salas", salasDaEmpresa);
                    empresasDaCidade.append(empresa);
                }
                cidade.insert("empresas", empresasDaCidade);
                cidadesDoEstado.append(cidade);
            }
            estado.insert("cidades", cidadesDoEstado);
            estados.append(estado);
        }
        return ok({{"estados", estados}});
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/hierarquia_item.php"), [=](const RequisicaoGravada& r) {
        const QUrlQuery q(r.consulta);
        const QString tipo = q.queryItemValue(QStringLiteral("tipo"));
        const QJsonArray itens = lista(tipo);
        // An absent or non-numeric codigo converts to 0 and normally ends in the 404 below.
        const int i = indice(itens, q.queryItemValue(QStringLiteral("codigo")).toInt());
        if (camposDoNivel(tipo).isEmpty() || i < 0)
            return falha(404, QStringLiteral("Registro não encontrado."));
        const QJsonObject item = itens.at(i).toObject();
        QJsonObject resposta{{"nome", item[L("nome")]}};
        // A field the record lacks is sent as empty text, so the form receives each key of its
        // level.
        for (const QString& chave : camposDoNivel(tipo))
            resposta.insert(chave, item.value(chave).toString());
        // States have no parent key and answer with 0.
        const QString chavePai = paiDe(tipo).second;
        return ok({{"item", resposta}, {"pai", chavePai.isEmpty() ? 0 : item.value(chavePai).toInt()}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/hierarquia_salvar.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject c = r.json();
        const QString tipo = c.value(L("tipo")).toString();
        const int codigo = c.value(L("codigo")).toInt();
        if (camposDoNivel(tipo).isEmpty())
            return falha(400, QStringLiteral("Nível desconhecido."));
        // The code decides which right is needed: a positive one is an edit, while 0 or an absent
        // one is a creation.
        if (!direito(codigo > 0 ? "editar" : "criar"))
            return falha(403, QStringLiteral("Seu perfil não altera a hierarquia."));
        RespostaRoteirizada erro;
        // The whole body can be passed on, because gravar picks out only the fields of the level.
        const int gravado = gravar(tipo, codigo, c.value(L("pai")).toInt(), c, &erro);
        return gravado > 0 ? ok({{"codigo", gravado}}) : erro;
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/hierarquia_excluir.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject c = r.json();
        const QString tipo = c.value(L("tipo")).toString();
        if (camposDoNivel(tipo).isEmpty())
            return falha(400, QStringLiteral("Nível desconhecido."));
        if (!direito("excluir"))
            return falha(403, QStringLiteral("Seu perfil não exclui da hierarquia."));
        RespostaRoteirizada erro;
        // An absent code becomes 0 and is answered by excluir like any other unknown record.
        return excluir(tipo, c.value(L("codigo")).toInt(), &erro) ? ok() : erro;
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/cidades.php"), [=](const RequisicaoGravada&) {
        const QJsonArray estados = lista(ESTADOS);
        const QJsonArray empresas = lista(EMPRESAS);
        QJsonArray cidades;
        for (const QJsonValue& v : lista(CIDADES)) {
            const QJsonObject c = v.toObject();
            // The city stores only the state's code. If that code is not found, name and sigla go
            // out empty and the city is still listed.
            const int e = indice(estados, c[L("estado")].toInt());
            const QJsonObject estado = e >= 0 ? estados.at(e).toObject() : QJsonObject();
            cidades.append(QJsonObject{
                {"codigo", c[L("codigo")]},
                {"nome", c[L("nome")]},
                {"estado", estado[L("nome")].toString()},
                {"sigla", estado[L("sigla")].toString()},
                {"descricao", c[L("descricao")].toString()},
                {"empresas", filhosDe(empresas, "cidade", c[L("codigo")].toInt()).size()},
                {"redes", redesDaCidade(c[L("nome")].toString())},
                {"cadastrado", c[L("cadastrado")].toString()},
                {"alterado", c[L("alterado")].toString()},
            });
        }
        QJsonArray listaEstados;
        for (const QJsonValue& v : estados)
            listaEstados.append(QJsonObject{{"codigo", v[L("codigo")]}, {"nome", v[L("nome")]}, {"sigla", v[L("sigla")]}});
        // These flags let the page show or hide its actions; the POST routes check the same rights
        // again for themselves.
        return ok({{"cidades", cidades},
                   {"estados", listaEstados},
                   {"pode", QJsonObject{{"editar", direito("editar")},
                                        {"criar", direito("criar")},
                                        {"excluir", direito("excluir")}}}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/cidade_salvar.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject c = r.json();
        const int codigo = c.value(L("codigo")).toInt();
        if (!direito(codigo > 0 ? "editar" : "criar"))
            return falha(403, QStringLiteral("Seu perfil não altera as cidades."));
        // The state is expected as text, such as "2". A JSON number would read as empty text,
        // become 0 and be refused below.
        const int estado = c.value(L("estado")).toString().toInt();
        if (indice(lista(ESTADOS), estado) < 0)
            return falha(400, QStringLiteral("Escolha o estado da cidade."));
        RespostaRoteirizada erro;
        // This page calls the name nome_cidade, so the body is translated into the keys gravar
        // knows. The description is put in even when absent, as empty text, so saving without it
        // clears the stored one.
        const int gravado = gravar(CIDADES, codigo, estado,
                                   QJsonObject{{"nome", textoDe(c, QStringLiteral("nome_cidade"))},
                                               {"descricao", textoDe(c, QStringLiteral("descricao"))}},
                                   &erro);
        if (gravado == 0)
            return erro;
        // Mudar uma cidade de estado também vale na edição.
        QJsonArray cidades = lista(CIDADES);
        // gravar has just stored this code, so the search finds it.
        const int i = indice(cidades, gravado);
        QJsonObject cidade = cidades.at(i).toObject();
        cidade.insert("estado", estado);
        cidades.replace(i, cidade);
        trocar(CIDADES, cidades);
        return ok({{"codigo", gravado}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/cidade_excluir.php"), [=](const RequisicaoGravada& r) {
        if (!direito("excluir"))
            return falha(403, QStringLiteral("Seu perfil não exclui cidades."));
        RespostaRoteirizada erro;
        // Goes through the same excluir as the hierarchy page, so a city with companies or
        // networks is refused here too.
        return excluir(CIDADES, r.json().value(L("codigo")).toInt(), &erro) ? ok() : erro;
    });
}

} // namespace zarn::teste
